#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"

namespace Engine {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return _gameObject->GetTransform();
}

void Component::SetEnabled(bool enabled) {
    _enabled = enabled;
    SyncEnabledState();
}

bool Component::IsActiveAndEnabled() const {
    return !_destroyed && _enabled && _gameObject->ActiveInHierarchy();
}

void Component::SyncEnabledState() {
    const bool shouldBeEnabled = _awake && !_destroyed && _enabled && _gameObject->ActiveInHierarchy();
    if (shouldBeEnabled == _enabledDelivered) return;
    // Flag first: the callback may toggle state again, and must then see where it stands.
    _enabledDelivered = shouldBeEnabled;
    if (shouldBeEnabled)
        OnEnable();
    else
        OnDisable();
}

}  // namespace Engine
