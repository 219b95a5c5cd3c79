/*
 * Turns prefab JSON into template objects in the scene and caches the finished ones by path. Load
 * and LoadFromText answer from the cache or hand parsed JSON to Build, which makes one
 * PrefabReadContext per file. The context reads the tree from the root down, loading nested
 * templates through the same loader on the way, then binds the paths it put aside. Loader and
 * contexts share the _loading list, which names the files now being built and serves the cycle and
 * depth tests. A file with a failure yields nullptr and is not cached.
 */
#include "engine/scene/PrefabLoader.h"

#include <algorithm>

#include "engine/assets/JsonReader.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldKind.h"
#include "engine/scene/Scene.h"

namespace Engine {

namespace {
// The keys that ReadObject and ReadTransformAndState look up. A new key has to be added here as
// well, because RejectUnknownKeys checks each object against this list.
constexpr std::string_view ObjectKeys[] = {"name",  "active",     "position", "rotation",
                                           "scale", "components", "children", "prefab"};

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The file name without folders and ".json", used to name a root: "prefabs/Coin.json" gives
// "Coin".
std::string Stem(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (EndsWith(name, ".json")) name.remove_suffix(5);
    return std::string(name);
}
}  // namespace

// Reads one prefab file into template objects; Ref fields that name objects of the same prefab are
// bound once the whole tree exists, so a field may point at a later sibling.
class PrefabReadContext final : public FieldReadContext {
public:
    // Remembers the report count at the start, so problems left by earlier loads do not fail this
    // file. Nested files report into the same list, so theirs do.
    PrefabReadContext(PrefabLoader& loader, std::string_view file, Problems& problems)
        : FieldReadContext(std::string(file), problems),
          _loader(loader),
          _reportedAtStart(problems.Reported()) {}

    // Judged by reports, not by line count: the problem list drops a line it already holds (a broken
    // file read a second time).
    bool Failed() const { return _nestedFailures > 0 || _problems->Reported() != _reportedAtStart; }

    // Null and template files are settled at once; a path inside the prefab waits in _deferred.
    // The ending alone decides: "prefabs/Coin.json" is a file and "Body/WeaponRoot" is a path, so
    // an object whose name ends in ".json" cannot be reached by path. When no object is found,
    // bind is not called.
    void ReadReference(const Json& json, const RefTarget& target,
                       std::function<void(SceneObject*)>&& bind) override {
        if (json.is_null()) {
            bind(nullptr);
            return;
        }
        if (!json.is_string()) {
            Problem(
                "a path in this prefab (\"Body/WeaponRoot\") or a template file (\"prefabs/Coin.json\"), "
                "got " +
                Describe(json));
            return;
        }
        const std::string& text = json.get_ref<const std::string&>();
        if (EndsWith(text, ".json")) {
            GameObject* templ = LoadTemplate(json);
            if (!templ) return;
            // The reference gets the shared template itself, or a part of it, not a copy as the
            // "prefab" key makes.
            if (SceneObject* picked = Pick(*templ, target, "template \"" + text + "\"")) bind(picked);
            return;
        }
        // _pointer is stored with the path because it will have moved on by the time the path is
        // resolved.
        _deferred.push_back(Deferred{text, _pointer, target, std::move(bind)});
    }

    // The nested template `json` names, or nullptr after reporting why not.
    GameObject* LoadTemplate(const Json& json) {
        if (json.is_string()) {
            const std::string& named = json.get_ref<const std::string&>();
            auto& loading = _loader._loading;
            // A file enters the cache only when it is finished, so the cache cannot stop a loop:
            // without this test A naming B and B naming A would reopen each other until the depth
            // limit.
            if (std::find(loading.begin(), loading.end(), named) != loading.end()) {
                Problem("a template that does not contain itself, got \"" + named + "\" (a cycle)");
                return nullptr;
            }
            if (GameObject* cached = _loader.Cached(named)) return cached;
        }
        std::string path;
        if (!At(json).GetAssetPath(path, TemplateFile)) return nullptr;
        // The nested file reports its own problems under its own name.
        const auto file = LoadJsonFile(path, *_problems);
        GameObject* templ = file ? _loader.Build(path, *file, *_problems) : nullptr;
        if (!templ) ++_nestedFailures;
        return templ;
    }

    // Reads one object and, through itself, its children. Both ways of returning nullptr report a
    // problem first, which Build relies on. Bad parts further down are reported and skipped, so
    // one pass finds as many problems as it can.
    GameObject* ReadObject(const Json& json, Transform* parent) {
        const JsonReader node = At(json);
        if (!node.IsObject()) {
            Problem("an object, got " + Describe(json));
            return nullptr;
        }
        // Children and nested templates both recurse; the stack is small on phones and the web.
        if (_depth + _loader._loading.size() > PrefabLoader::MaxDepth) {
            Problem("objects nested at most " + std::to_string(PrefabLoader::MaxDepth) +
                    " deep (children and nested templates together)");
            return nullptr;
        }
        // Raised only after the test above, so in a file loaded on its own the root is tested as 0
        // + 1 and its child as 1 + 1, the second number being the files in _loading.
        ++_depth;
        // Lowers the count when this object is done, also if a call below throws, so that siblings
        // start from the same depth.
        struct Leave {
            std::size_t& Depth;
            ~Leave() { --Depth; }
        } leave{_depth};
        node.RejectUnknownKeys(std::span<const std::string_view>(ObjectKeys));

        GameObject* object = nullptr;
        if (auto it = json.find("prefab"); it != json.end()) {
            Scope scope(*this, "prefab");
            if (GameObject* templ = LoadTemplate(*it)) object = &Scene().InstantiateTemplate(*templ, parent);
        }
        // A failed nested template still gets a stand-in, so the rest of the object is checked too.
        if (!object) object = &Scene().CreateTemplate(parent ? "GameObject" : Stem(_file), parent);

        // Has to follow the instantiation: the keys written here replace the values that came with
        // the nested template. Components and children below are added to those it brought.
        ReadTransformAndState(json, *object);

        if (auto it = json.find("components"); it != json.end()) {
            Scope scope(*this, "components");
            if (!it->is_array()) {
                Problem("an array of components, got " + Describe(*it));
            } else {
                for (size_t i = 0; i < it->size(); ++i) {
                    Scope item(*this, i);
                    ReadComponent((*it)[i], *object);
                }
            }
        }
        if (auto it = json.find("children"); it != json.end()) {
            Scope scope(*this, "children");
            if (!it->is_array()) {
                Problem("an array of objects, got " + Describe(*it));
            } else {
                for (size_t i = 0; i < it->size(); ++i) {
                    Scope item(*this, i);
                    // The result can be ignored: a child that fails has reported it, which fails
                    // the whole file, and its siblings are still checked.
                    ReadObject((*it)[i], &object->GetTransform());
                }
            }
        }
        return object;
    }

    // Runs once, after the whole tree is read. Paths start at the root of this file, not at the
    // object that holds the field, and "" or "." means the root itself.
    void ResolveDeferred(GameObject& root) {
        for (Deferred& d : _deferred) {
            // Puts back the place where the path was read, so a problem found now names that
            // field.
            _pointer = d.Pointer;
            Transform* found =
                d.Path.empty() || d.Path == "." ? &root.GetTransform() : root.GetTransform().Find(d.Path);
            if (!found) {
                Problem("a path to an object of this prefab, got \"" + d.Path + "\" (no such object)");
                continue;
            }
            if (SceneObject* picked = Pick(found->GetGameObject(), d.Target, "\"" + d.Path + "\""))
                d.Bind(picked);
        }
        _pointer.clear();
        _deferred.clear();
    }

private:
    struct Deferred {
        std::string Path;
        std::string Pointer;
        RefTarget Target;
        std::function<void(SceneObject*)> Bind;
    };

    Engine::Scene& Scene() { return *_loader._scene; }

    // Finds the part of the object that the field asks for. With several matching components the
    // first in the list wins; with none the problem is reported and the result is nullptr.
    SceneObject* Pick(GameObject& object, const RefTarget& target, const std::string& where) {
        switch (target.TargetKind) {
            case RefTarget::Kind::GameObject:
                return &object;
            case RefTarget::Kind::Transform:
                return &object.GetTransform();
            case RefTarget::Kind::Component:
                for (int i = 0; i < object.ComponentCount(); ++i)
                    if (Component* c = object.GetComponentAt(i); target.Matches(c)) return c;
                Problem("an object with a " + target.TypeName() + " component, got " + where +
                        " without one");
                return nullptr;
        }
        return nullptr;
    }

    // Each value starts from what the object has now, and a missing key changes nothing, so an
    // instance of a nested template keeps what its file does not mention.
    void ReadTransformAndState(const Json& json, GameObject& object) {
        Transform& t = object.GetTransform();
        if (auto it = json.find("name"); it != json.end()) {
            Scope scope(*this, "name");
            std::string name = object.Name();
            FieldKind<std::string>::Read(*this, *it, name);
            object.SetName(std::move(name));
        }
        if (auto it = json.find("active"); it != json.end()) {
            Scope scope(*this, "active");
            bool active = object.ActiveSelf();
            FieldKind<bool>::Read(*this, *it, active);
            object.SetActive(active);
        }
        if (auto it = json.find("position"); it != json.end()) {
            Scope scope(*this, "position");
            glm::vec3 position = t.LocalPosition();
            FieldKind<glm::vec3>::Read(*this, *it, position);
            t.SetLocalPosition(position);
        }
        if (auto it = json.find("rotation"); it != json.end()) {
            Scope scope(*this, "rotation");
            glm::quat rotation = t.LocalRotation();
            FieldKind<glm::quat>::Read(*this, *it, rotation);
            t.SetLocalRotation(rotation);
        }
        if (auto it = json.find("scale"); it != json.end()) {
            Scope scope(*this, "scale");
            glm::vec3 scale = t.LocalScale();
            float uniform = 0.0f;
            // A single number scales all axes, so 2 becomes (2, 2, 2). The second test keeps a
            // number that Get refuses from being read again as a vector; the old scale then stays.
            if (it->is_number() && At(*it).Get(uniform))
                scale = glm::vec3(uniform);
            else if (!it->is_number())
                FieldKind<glm::vec3>::Read(*this, *it, scale);
            t.SetLocalScale(scale);
        }
    }

    void ReadComponent(const Json& json, GameObject& object) {
        const JsonReader node = At(json);
        if (!node.IsObject()) {
            Problem("a component object {\"type\": ...}, got " + Describe(json));
            return;
        }
        std::string name;
        if (!node.Read("type", name)) return;
        const ComponentType* type = ComponentRegistry::Find(name);
        if (!type) {
            node.ProblemAt("type",
                           "expected a registered component type, got unknown component \"" + name + "\"");
            return;
        }
        // Attach stops early for a template, so neither Awake nor OnEnable runs on this component,
        // and its fields can be filled in afterwards.
        Component& component = object.AddComponent(*type);
        // The reader gets this context, so its Ref fields come back through ReadReference. A type
        // without a reader keeps its default values.
        if (type->ReadFields) type->ReadFields(component, *this, &json);
    }

    static constexpr AssetPathKind TemplateFile{"a template file", ".json"};

    PrefabLoader& _loader;
    std::size_t _reportedAtStart;
    // Nested files that yielded no template: counted apart, since one that failed before was reported
    // then and may add nothing now.
    std::size_t _nestedFailures = 0;
    std::vector<Deferred> _deferred;
    std::size_t _depth = 0;  // objects being read, this one included
};

// Gives nullptr both for an unknown path and for an entry whose template has since been destroyed;
// either way the caller builds the file again and Build replaces the entry.
GameObject* PrefabLoader::Cached(std::string_view path) const {
    auto it = _cache.find(std::string(path));
    return it == _cache.end() ? nullptr : it->second.Get();
}

GameObject* PrefabLoader::Load(std::string_view path, Problems& problems) {
    if (GameObject* cached = Cached(path)) return cached;
    const auto json = LoadJsonFile(path, problems);
    return json ? Build(path, *json, problems) : nullptr;
}

// The path serves as cache key and as the name in problems. If it is already cached, the text is
// not even parsed.
GameObject* PrefabLoader::LoadFromText(std::string_view path, std::string_view text, Problems& problems) {
    if (GameObject* cached = Cached(path)) return cached;
    const auto json = ParseJson(text, path, problems);
    return json ? Build(path, *json, problems) : nullptr;
}

// Builds one file, whether asked for by Load or by another file's LoadTemplate.
GameObject* PrefabLoader::Build(std::string_view path, const nlohmann::json& json, Problems& problems) {
    // The path stays listed until the references are bound, so that nested files see the whole
    // chain above them.
    _loading.emplace_back(path);
    PrefabReadContext context(*this, path, problems);
    GameObject* root = context.ReadObject(json, nullptr);
    if (root) context.ResolveDeferred(*root);
    _loading.pop_back();

    // Tested only after ResolveDeferred, since a path that leads nowhere also fails the file. The
    // half-built tree is then destroyed and nothing is cached, so a later Load tries again.
    if (context.Failed()) {
        if (root) _scene->Destroy(root);
        return nullptr;
    }
    // The root is not null here, because ReadObject reports a problem whenever it returns nullptr.
    _cache[std::string(path)] = Ref<GameObject>(root);
    return root;
}

// Pointers returned by earlier loads stay readable only until the scene frees the destroyed
// templates at the end of the frame. The next Load of a path reads its file again.
void PrefabLoader::Clear() {
    for (auto& [path, templ] : _cache)
        _scene->Destroy(templ.Get());
    _cache.clear();
}

}  // namespace Engine
