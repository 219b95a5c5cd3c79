/*
 * Holds two static lists of raw, unowned pointers in the order they were added. Adding does not
 * check for duplicates, and removing an unlisted pointer does nothing.
 */
#include "engine/gfx/RenderWorld.h"

#include <algorithm>

namespace Engine::Gfx {
namespace {

std::vector<Renderer*>& RendererList() {
    // Built on first call, so a static Renderer can register while it is constructed and the list
    // outlives it.
    static std::vector<Renderer*> list;
    return list;
}
std::vector<LightSource*>& LightList() {
    static std::vector<LightSource*> list;
    return list;
}

// Registration order is kept so culling (and thus the "first directional light") is deterministic.
template <typename T>
void Erase(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

}  // namespace

const std::vector<Renderer*>& RenderWorld::Renderers() {
    return RendererList();
}
const std::vector<LightSource*>& RenderWorld::Lights() {
    return LightList();
}
void RenderWorld::Add(Renderer* r) {
    RendererList().push_back(r);
}
void RenderWorld::Remove(Renderer* r) {
    Erase(RendererList(), r);
}
void RenderWorld::Add(LightSource* l) {
    LightList().push_back(l);
}
void RenderWorld::Remove(LightSource* l) {
    Erase(LightList(), l);
}

}  // namespace Engine::Gfx
