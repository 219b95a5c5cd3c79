#include "engine/scene/GameObject.h"

#include "engine/scene/Scene.h"

namespace Engine {

GameObject::GameObject(Scene& scene, std::string name, bool isTemplate)
    : _scene(&scene), _name(std::move(name)), _transform(*this), _template(isTemplate) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = _transform.Parent();
    const bool parentActive = parent ? parent->GetGameObject()._activeInHierarchy : true;
    const bool active = !_template && !_destroyed && _activeSelf && parentActive;
    if (active == _activeInHierarchy) return;  // then the subtree is unchanged too
    _activeInHierarchy = active;
    // Indexed loops: a callback may add components or children while we walk.
    for (size_t i = 0; i < _components.size(); ++i)
        _components[i]->SyncEnabledState();
    for (int i = 0; i < _transform.ChildCount(); ++i)
        _transform.GetChild(i)->GetGameObject().RefreshActiveInHierarchy();
}

Component& GameObject::AddComponent(const ComponentType& type) {
    Component* component = type.Create();
    Attach(component, type);
    return *component;
}

void GameObject::Attach(Component* component, const ComponentType& type) {
    component->_gameObject = this;
    component->_type = &type;
    _components.emplace_back(component);
    if (_destroyed) {
        // Added from a destroy callback: it never lives, and goes with its object.
        component->_destroyed = true;
        component->ReleaseHandle();
        return;
    }
    if (_template) return;
    _scene->RegisterForUpdate(*component);
    component->_awake = true;
    component->Awake();
    component->SyncEnabledState();
}

}  // namespace Engine
