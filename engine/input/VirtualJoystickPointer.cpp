/*
 * Merges key and stick state into one direction and plays it as a pointer gesture. The setters
 * only store input; Update compares the direction with the running gesture and emits what changed,
 * so nothing reaches the UI until it is called.
 */
#include "engine/input/VirtualJoystickPointer.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace Engine {

VirtualJoystickPointer::VirtualJoystickPointer(VirtualJoystickDesc desc) : _desc(desc) {
    // The 0.95 cap keeps the divisor in Direction, 1 minus the dead zone, at 0.05 or more.
    _desc.StickDeadZone = std::clamp(_desc.StickDeadZone, 0.f, 0.95f);
    _desc.Radius = std::max(_desc.Radius, 0.f);
}

void VirtualJoystickPointer::SetKey(Key key, bool down) {
    _keys[static_cast<size_t>(key)] = down;
}

void VirtualJoystickPointer::SetStick(glm::vec2 axes) {
    _stick = glm::vec2(std::clamp(axes.x, -1.f, 1.f), std::clamp(axes.y, -1.f, 1.f));
}

void VirtualJoystickPointer::ReleaseAll() {
    _keys.fill(false);
    _stick = {0.f, 0.f};
}

glm::vec2 VirtualJoystickPointer::Direction() const {
    auto held = [&](Key k) { return _keys[static_cast<size_t>(k)] ? 1.f : 0.f; };
    // Opposite keys cancel to zero, and if no other direction is left the stick decides.
    const glm::vec2 keys(held(Key::Right) - held(Key::Left), held(Key::Up) - held(Key::Down));
    if (keys.x != 0.f || keys.y != 0.f) return glm::normalize(keys);

    const float travel = glm::length(_stick);
    // This also catches a stick at exactly zero, which would otherwise divide by zero below.
    if (travel <= _desc.StickDeadZone) return {0.f, 0.f};
    // Rescale so the deflection starts from zero at the edge of the dead zone instead of jumping.
    const float deflection = std::min(1.f, (travel - _desc.StickDeadZone) / (1.f - _desc.StickDeadZone));
    // With a dead zone of 0.2, a stick at (0.6, 0) gives (0.6 - 0.2) / 0.8 = 0.5, so (0.5, 0).
    return _stick / travel * deflection;
}

glm::vec2 VirtualJoystickPointer::CentreFor(glm::vec2 screenSize) const {
    return screenSize * _desc.Centre;
}

float VirtualJoystickPointer::RadiusFor(glm::vec2 screenSize) const {
    return std::min(screenSize.x, screenSize.y) * _desc.Radius;
}

void VirtualJoystickPointer::Update(glm::vec2 screenSize, const Emit& emit) {
    const glm::vec2 direction = Direction();
    const bool wanted = direction.x != 0.f || direction.y != 0.f;
    if (!_active && !wanted) return;

    if (!_active) {
        // The joystick places its base under the press, so the press goes to the centre and the
        // deflection follows as a drag in the same frame.
        _active = true;
        _gestureCentre = CentreFor(screenSize);
        _gestureRadius = RadiusFor(screenSize);
        _position = _gestureCentre;
        emit({PointerEventType::Down, VirtualJoystickPointerId, _position});
    }
    // Only a gesture begun in an earlier Update gets here; it lifts at its last position, without
    // a drag back to the centre.
    if (!wanted) {
        _active = false;
        emit({PointerEventType::Up, VirtualJoystickPointerId, _position});
        return;
    }
    const glm::vec2 target = _gestureCentre + direction * _gestureRadius;
    if (target != _position) {
        _position = target;
        emit({PointerEventType::Drag, VirtualJoystickPointerId, _position});
    }
}

}  // namespace Engine
