/*
 * Keeps one process-wide map from names to component types, filled by Add and read by Find and
 * Names. It stores pointers, so a registered type must outlive its entry.
 */
#include "engine/scene/ComponentRegistry.h"

#include <map>

#include "engine/base/Log.h"

namespace Engine {

namespace {
// Built on first use, so a registration made during static initialisation still finds a
// constructed map. The transparent std::less<> lets find take a string_view without allocating.
std::map<std::string, ComponentType*, std::less<>>& Types() {
    static std::map<std::string, ComponentType*, std::less<>> types;
    return types;
}
}  // namespace

bool ComponentRegistry::Add(std::string_view name, ComponentType& type) {
    auto& types = Types();
    auto it = types.find(name);
    if (it != types.end()) {
        if (it->second == &type) return true;
        Log::Error("ComponentRegistry: the name \"", name, "\" is already taken by ", it->second->Name,
                   "; the second registration is ignored");
        return false;
    }
    types.emplace(std::string(name), &type);
    // A type added as "A" and then "B" is found under both, but its Name is "B".
    type.Name = std::string(name);
    return true;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    auto& types = Types();
    auto it = types.find(name);
    return it == types.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& [name, type] : Types())
        names.push_back(name);
    return names;
}

}  // namespace Engine
