// Materials by name, so prefab files can name the material of a renderer ("Snow") and copies of a
// template share it. The game registers its materials at start-up, before prefabs are loaded.
// Reset between tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/gfx/Material.h"

namespace Engine::Gfx {

class MaterialLibrary {
public:
    // Replaces a material registered under the same name.
    static void Register(const std::string& name, std::shared_ptr<Material> material);
    // nullptr when no material has that name.
    static std::shared_ptr<Material> Find(std::string_view name);
    static void Clear();
};

}  // namespace Engine::Gfx
