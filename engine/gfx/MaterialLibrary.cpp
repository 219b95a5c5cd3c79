/*
 * Keeps the name-to-material map in a function-local static built on first use; registering,
 * finding and clearing all go through Library().
 */
#include "engine/gfx/MaterialLibrary.h"

#include <map>

#include "engine/base/StaticResets.h"

namespace Engine::Gfx {
namespace {

std::map<std::string, std::shared_ptr<Material>, std::less<>>& Library() {
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> lib;
    // Initialised once, together with the first use of the map, so Clear is hooked into the static
    // resets a single time.
    static bool registered = (StaticResets::Register(&MaterialLibrary::Clear), true);
    (void)registered;
    return lib;
}

}  // namespace

void MaterialLibrary::Register(const std::string& name, std::shared_ptr<Material> material) {
    Library()[name] = std::move(material);
}

std::shared_ptr<Material> MaterialLibrary::Find(std::string_view name) {
    auto& lib = Library();
    auto it = lib.find(name);
    return it == lib.end() ? nullptr : it->second;
}

void MaterialLibrary::Clear() {
    Library().clear();
}

}  // namespace Engine::Gfx
