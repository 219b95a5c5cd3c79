// GameObject: a named node of the scene with a Transform and a list of components.
//
// What it does: active state (self, and in the hierarchy: an object is active in the hierarchy when it
// and all its parents are active and it is not a template), components by type, look-ups in the
// subtree. What it does not: create or destroy itself; that is the Scene's job
// (scene.CreateGameObject, scene.Instantiate, scene.Destroy).
// Usage:
//   Engine::GameObject& go = scene.CreateGameObject("Player");
//   auto& view = go.AddComponent<PlayerView>();      // Awake, then OnEnable when active
//   go.SetActive(false);                              // OnDisable on the subtree's enabled components
// Templates (prefabs) are GameObjects flagged IsTemplate(): never active in the hierarchy, no callbacks.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRemap.h"
#include "engine/scene/Transform.h"

namespace Engine {

class Scene;
class FieldReadContext;
class FieldListing;

// How the engine makes, copies and reads a component type without knowing it statically. One per
// type, made on first use; ComponentRegistry gives it a name and a prefab reader.
struct ComponentType {
    std::string Name;
    Component* (*Create)() = nullptr;
    // Copies the reflected fields of `source` into `destination` (same type); nothing when the type
    // has no Reflect.
    void (*CopyFields)(Component& destination, const Component& source) = nullptr;
    void (*RemapFields)(Component& component, const ObjectRemap& map) = nullptr;
    // Set by ComponentRegistry::Register: reads the fields from a prefab's component object.
    void (*ReadFields)(Component& component, FieldReadContext& context, const void* json) = nullptr;
    // Set by ComponentRegistry::Register for types with Reflect: the fields a prefab may set.
    void (*ListFields)(FieldListing& listing) = nullptr;
    // The type overrides Update: only such components join the scene's update pass.
    bool Updates = true;

    template <class T>
    static ComponentType& Of();
};

namespace Detail {
template <class T>
ComponentType MakeComponentType() {
    ComponentType type;
    type.Name = typeid(T).name();
    type.Create = []() -> Component* { return new T(); };
    type.Updates = OverridesUpdate<T>();
    if constexpr (Reflectable<T>) {
        type.CopyFields = [](Component& destination, const Component& source) {
            T& d = static_cast<T&>(destination);
            FieldCopier copier(&d, &static_cast<const T&>(source));
            d.Reflect(copier);
        };
        type.RemapFields = [](Component& component, const ObjectRemap& map) {
            FieldRemapper remapper(map);
            static_cast<T&>(component).Reflect(remapper);
        };
    } else {
        type.CopyFields = [](Component&, const Component&) {};
        type.RemapFields = [](Component&, const ObjectRemap&) {};
    }
    return type;
}
template <class T>
inline ComponentType TypeOf = MakeComponentType<T>();
}  // namespace Detail

template <class T>
ComponentType& ComponentType::Of() {
    return Detail::TypeOf<T>;
}

class GameObject : public SceneObject {
public:
    ~GameObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    Scene& GetScene() const { return *_scene; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    bool IsTemplate() const { return _template; }
    // Destroyed objects stay readable until the scene frees them at the end of the frame.
    bool IsDestroyed() const { return _destroyed; }

    template <class T>
    T& AddComponent() {
        static_assert(std::is_base_of_v<Component, T>,
                      "AddComponent<T>: T must derive from Engine::Component");
        T* component = new T();
        Attach(component, ComponentType::Of<T>());
        return *component;
    }
    // Adds a component of a type known only at run time (prefab loading).
    Component& AddComponent(const ComponentType& type);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* match = Live<T>(c.get())) return match;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : _components)
            if (auto* match = Live<T>(c.get())) out.push_back(match);
    }
    // Depth first, this object first; inactive objects are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!Searchable(includeInactive)) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (int i = 0; i < _transform.ChildCount(); ++i)
            if (T* found = _transform.GetChild(i)->GetGameObject().GetComponentInChildren<T>(includeInactive))
                return found;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &_transform; t; t = t->Parent())
            if (T* found = t->GetGameObject().GetComponent<T>()) return found;
        return nullptr;
    }

    int ComponentCount() const { return static_cast<int>(_components.size()); }
    Component* GetComponentAt(int i) const {
        return i >= 0 && i < ComponentCount() ? _components[static_cast<size_t>(i)].get() : nullptr;
    }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    GameObject(Scene& scene, std::string name, bool isTemplate);

    // Inside a template, "active" means active as authored.
    bool Searchable(bool includeInactive) const {
        return includeInactive || (_template ? _activeSelf : _activeInHierarchy);
    }
    template <class T>
    static T* Live(Component* c) {
        if (c->_destroyed) return nullptr;
        return dynamic_cast<T*>(c);
    }
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!Searchable(includeInactive)) return;
        GetComponents(out);
        for (int i = 0; i < _transform.ChildCount(); ++i)
            _transform.GetChild(i)->GetGameObject().CollectInChildren(out, includeInactive);
    }
    void Attach(Component* component, const ComponentType& type);
    // Recomputes the active-in-hierarchy flag of this subtree and delivers OnEnable/OnDisable.
    void RefreshActiveInHierarchy();

    Scene* _scene;
    std::string _name;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _template = false;
    bool _destroyed = false;
    int _sceneIndex = -1;  // position in the scene's object list
};

}  // namespace Engine
