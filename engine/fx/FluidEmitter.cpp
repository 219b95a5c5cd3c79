/*
 * Keeps the process-wide list of enabled emitters. It holds raw pointers, so an emitter must be
 * disabled before it is destroyed.
 */
#include "engine/fx/FluidEmitter.h"

#include <algorithm>

#include "engine/scene/ComponentRegistry.h"

namespace Engine {

void FluidEmitter::RegisterComponent() {
    ComponentRegistry::Register<FluidEmitter>("FluidEmitter");
}

namespace {
std::vector<FluidEmitter*>& List() {
    static std::vector<FluidEmitter*> list;
    return list;
}
}  // namespace

const std::vector<FluidEmitter*>& FluidEmitter::Active() {
    return List();
}

void FluidEmitter::OnEnable() {
    List().push_back(this);
}

void FluidEmitter::OnDisable() {
    auto& list = List();
    // Later entries shift down, so do not disable emitters while looping over Active().
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

}  // namespace Engine
