// The virtual pointer that the keyboard (WASD, arrows) and a game controller's left stick drive, so
// every control reaches the game through the on-screen joystick, the way a finger would.
//
// What it does: turns held direction keys and stick axes into one pointer (`VirtualJoystickPointerId`)
// that goes Down at the joystick centre when input starts, is dragged to centre + direction * radius
// while the direction changes, and goes Up when the input ends. Keys win over the stick; several keys
// give a normalised diagonal; the stick has a radial dead zone and is rescaled beyond it.
// What it does not: read any device. The host feeds it key and axis states and calls Update once per
// frame after polling its events, which keeps this class free of the platform and unit-testable.
//
// Usage:
//   VirtualJoystickPointer joystick;                          // or ({.Centre = {0.5f, 0.25f}})
//   joystick.SetKey(VirtualJoystickPointer::Key::Up, true);   // from key events
//   joystick.SetStick({x, y});                                // from axis events, y up
//   joystick.Update(screenSizeInPixels, &PointerQueue::Push);
#pragma once

#include <array>
#include <functional>

#include <glm/vec2.hpp>

#include "engine/input/PointerEvent.h"

namespace Engine {

// Defaults: the centre sits halfway across and a third of the way up the screen (bottom-left origin),
// the radius is a quarter of the shorter screen side, and the stick ignores the inner 20 % of its
// travel (resting sticks rarely read exactly zero).
struct VirtualJoystickDesc {
    glm::vec2 Centre{0.5f, 1.f / 3.f};  // fraction of the screen size
    float Radius = 0.25f;               // fraction of the shorter screen side
    float StickDeadZone = 0.2f;         // fraction of the stick's full travel, in [0, 1)
};

class VirtualJoystickPointer {
public:
    enum class Key : unsigned char { Up, Down, Left, Right };
    using Emit = std::function<void(const PointerEvent&)>;

    explicit VirtualJoystickPointer(VirtualJoystickDesc desc = {});

    void SetKey(Key key, bool down);
    // Raw left-stick axes in [-1, 1], x right and y up.
    void SetStick(glm::vec2 axes);
    // Forgets every held key and the stick (focus lost, controller unplugged); the next Update ends
    // the gesture.
    void ReleaseAll();

    // The direction the inputs ask for: length 1 for keys, 0 to 1 for the stick.
    glm::vec2 Direction() const;
    bool Active() const { return _active; }
    const VirtualJoystickDesc& Desc() const { return _desc; }

    // Emits the pointer events that bring the pointer up to date with the inputs. The centre and radius
    // of a gesture are fixed when it starts, so a resize mid-gesture does not jerk the joystick.
    void Update(glm::vec2 screenSize, const Emit& emit);

    glm::vec2 CentreFor(glm::vec2 screenSize) const;
    float RadiusFor(glm::vec2 screenSize) const;

private:
    VirtualJoystickDesc _desc;
    std::array<bool, 4> _keys{};
    glm::vec2 _stick{0.f, 0.f};
    bool _active = false;
    glm::vec2 _gestureCentre{0.f, 0.f};
    float _gestureRadius = 0.f;
    glm::vec2 _position{0.f, 0.f};
};

}  // namespace Engine
