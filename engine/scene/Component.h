// Base of every scene component: behaviour attached to a GameObject, with the engine's callbacks.
//
// Life cycle on a live object (templates get none of these):
//   Awake()      once, when the component is created (AddComponent) or instantiated; for a copied tree
//                every component of the copy is awake before any of them is enabled.
//   OnEnable()   whenever it becomes enabled while its object is active in the hierarchy.
//   Update()     once per Scene::Update while enabled and active in the hierarchy.
//   OnDisable()  when it stops being enabled-and-active (SetEnabled(false), SetActive(false), Destroy).
//   OnDestroy()  once, when it or its object is destroyed. Refs to the destroyed tree already read
//                absent here; the component's own members and GetGameObject() stay usable.
// Fields the engine copies on Instantiate and reads from prefabs are the ones a component lists in
//   template <class V> void Reflect(V& v) { v.Field("_useRadius", _useRadius); }
// (members of *this only); other members start from their defaults in a copy, as they would in a fresh
// object. A component must be default-constructible.
#pragma once

#include "engine/scene/SceneObject.h"

namespace Engine {

class GameObject;
class Transform;
struct ComponentType;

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

}  // namespace Engine
