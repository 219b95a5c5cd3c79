// PrefabLoader: builds template GameObject trees from assets/prefabs/*.json and caches them by path.
//
// File format (every key optional except where a value is needed):
//   {"name": "Exchanger", "active": true, "position": [x, y, z], "rotation": [ex, ey, ez] (degrees),
//    "scale": [x, y, z] or a number,
//    "components": [{"type": "ExchangerView", "_useRadius": 2.5, "_itemPoint": "Body/ItemPoint"}],
//    "children": [{...}, {"prefab": "prefabs/Coin.json", "name": "Coin", "position": [...]}]}
// A child with "prefab" is a copy of that template; its own "name", "active", "position", "rotation"
// and "scale" override the copy's, and it may add "components" and "children".
// Usage:
//   Engine::PrefabLoader loader(scene);                 // reads through Engine::AssetRoot
//   Engine::Problems problems;
//   GameObject* coin = loader.Load("prefabs/Coin.json", problems);   // nullptr on failure
// Errors: every problem of a file (unknown component, unknown field, wrong field type, missing
// template, bad reference path, malformed JSON, a prefab that contains itself) becomes one line
// "file: /json/pointer: expected ..." in `problems`; a file with any problem yields no template and
// leaves nothing behind in the scene. A failed path is not cached, so a retry reads the file again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/Problems.h"
#include "engine/scene/Ref.h"

namespace Engine {

class GameObject;
class Scene;

class PrefabLoader {
public:
    explicit PrefabLoader(Scene& scene) : _scene(&scene) {}

    // How deep objects may nest, counting children and nested template files together; deeper is a
    // problem line, not a stack overflow.
    static constexpr std::size_t MaxDepth = 32;

    // The cached template, or the result of reading the file now. Relative asset path with '/'.
    GameObject* Load(std::string_view path, Problems& problems);
    // Builds a template from JSON text that is not a file of the asset folder (tests, tools). `path`
    // names it in messages and is the cache key.
    GameObject* LoadFromText(std::string_view path, std::string_view text, Problems& problems);

    // The cached template of `path` if it was loaded and still exists.
    GameObject* Cached(std::string_view path) const;
    // Destroys every cached template.
    void Clear();

private:
    friend class PrefabReadContext;

    GameObject* Build(std::string_view path, const nlohmann::json& json, Problems& problems);

    Scene* _scene;
    std::unordered_map<std::string, Ref<GameObject>> _cache;
    std::vector<std::string> _loading;  // files being read, outermost first: catches a prefab in itself
};

}  // namespace Engine
