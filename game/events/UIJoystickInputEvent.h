// The joystick's direction and deflection in this frame, from the joystick overlay.
// Pushed by: PlayerInputPopup's refresh inside UISystem, once per frame.
// Taken by: InputSystem in the next frame, one.
// Cleared by: nobody else.
#pragma once

#include <glm/vec2.hpp>

namespace Tessel::Pellow::Events {

struct UIJoystickInputEvent {
    glm::vec2 Direction{0.0f};
};

}  // namespace Tessel::Pellow::Events
