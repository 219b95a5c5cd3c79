// Base of every scene component: behaviour attached to a GameObject, with the engine's callbacks.
//
// Life cycle on a live object (templates get none of these):
//   Awake()      once, when the component is created (AddComponent) or instantiated; for a copied tree
//                every component of the copy is awake before any of them is enabled.
//   OnEnable()   whenever it becomes enabled while its object is active in the hierarchy.
//   Update()     once per Scene::Update while enabled and active in the hierarchy. Types that do not
//                override it are left out of the scene's update pass altogether.
//   OnDisable()  when it stops being enabled-and-active (SetEnabled(false), SetActive(false), Destroy).
//   OnDestroy()  once, when it or its object is destroyed. Refs to the destroyed tree already read
//                absent here; the component's own members and GetGameObject() stay usable.
// Fields the engine copies on Instantiate and reads from prefabs are the ones a component lists in
//   template <class V> void Reflect(V& v) { v.Field("_useRadius", _useRadius); }
// (members of *this only); other members start from their defaults in a copy, as they would in a fresh
// object. A component must be default-constructible.
#pragma once

#include <type_traits>

#include "engine/scene/SceneObject.h"

namespace Engine {

class GameObject;
class Transform;
struct ComponentType;
class Component;

namespace Detail {
template <class T>
constexpr bool OverridesUpdate();
}

class Component : public SceneObject {
public:
    ~Component() override;

    // Named Get* so that the type names GameObject/Transform stay usable inside derived components.
    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const;

    // The registered or generated description of the dynamic type (name, copy, remap).
    const ComponentType& Type() const { return *_type; }

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Update() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Scene;
    template <class T>
    friend constexpr bool Detail::OverridesUpdate();

    // Delivers OnEnable/OnDisable so that the two always alternate, starting with OnEnable.
    void SyncEnabledState();

    GameObject* _gameObject = nullptr;
    const ComponentType* _type = nullptr;
    bool _enabled = true;
    bool _awake = false;
    bool _enabledDelivered = false;  // OnEnable was called without a matching OnDisable
    bool _destroyed = false;
    int _updateIndex = -1;  // position in the scene's update list
};

namespace Detail {
// Whether T, or a class between it and Component, overrides Update. Seen from here (a friend of
// Component) `&T::Update` names Component's own empty Update when nothing overrides it; an override
// reads as another member type, and a protected or private one cannot be named at all. Both count as
// overriding, so a type is only ever left out of the update pass when it plainly has no Update.
template <class T>
constexpr bool OverridesUpdate() {
    if constexpr (requires { &T::Update; })
        return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    else
        return true;
}
}  // namespace Detail

}  // namespace Engine
