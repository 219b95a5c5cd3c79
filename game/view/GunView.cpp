/*
 * Mounts the gun, supplies its fire line and moves the flame's emitters between their rest
 * positions and a parking height. Init has to run before SwitchState, which can move only emitters
 * whose rest Init recorded.
 */
#include "game/view/GunView.h"

#include <algorithm>

#include "engine/input/Keyboard.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/GameObject.h"

namespace Tessel::Pellow::View {

void GunView::Update() {
    // The flip moves nothing by itself; it shows at the next SwitchState call.
    if (Engine::Keyboard::WasPressedThisFrame(Engine::Key::Space)) _autoEnable = !_autoEnable;
}

void GunView::Init(Engine::Transform* root) {
    // Cleared before the container check, so a gun without a container ends with no recorded rests
    // and SwitchState leaves its emitters alone.
    _emitterPositions.clear();
    Engine::FluidFlame* container = _container.Get();
    if (container == nullptr) return;
    container->SetProjectionMode(Engine::FluidProjectionMode::CopySourceOrientation);
    container->SetProjectionSource(Engine::Ref<Engine::Transform>(root));
    _emitterPositions.reserve(_emitters.size());
    // An empty reference still gets an entry, because SwitchState pairs the two lists by index.
    for (const Engine::Ref<Engine::Transform>& emitter : _emitters)
        _emitterPositions.push_back(emitter ? emitter->LocalPosition() : glm::vec3(0.0f));
}

void GunView::Setup(Engine::Transform* parent) {
    Engine::Transform& transform = GetTransform();
    transform.SetParent(parent, false);
    transform.SetLocalPositionAndRotation(_offset, Engine::Math::EulerToQuaternion(_rotationOffset));
}

std::pair<glm::vec3, glm::vec3> GunView::ShootData() const {
    const Engine::Transform* muzzle = _aim ? _aim.Get() : &GetTransform();
    return {muzzle->Position(), muzzle->Up()};
}

void GunView::SwitchState(bool on) {
    const bool show = on || _autoEnable;
    // Only emitters whose rest was recorded can be put back; the rest are left where they are.
    const std::size_t count = std::min(_emitters.size(), _emitterPositions.size());
    for (std::size_t i = 0; i < count; ++i) {
        Engine::Transform* emitter = _emitters[i].Get();
        if (emitter == nullptr) continue;
        // Counted from the recorded rest, not from the current position, so repeated calls do not
        // add up: a rest at y = 0.5 parks at 100.5 however often the flame is switched off.
        glm::vec3 position = _emitterPositions[i];
        if (!show) position.y += EmitterParkHeight;
        emitter->SetLocalPosition(position);
    }
}

void GunView::FillFireData(Engine::JobList<glm::vec3>&, Engine::JobList<glm::vec3>&) {}

}  // namespace Tessel::Pellow::View
