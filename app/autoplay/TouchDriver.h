// Fingers on the real screens, as a player's would land: one finger that presses the joystick
// overlay, drags and lifts, and taps on buttons or points. Everything goes through the pointer queue
// in screen pixels, so the UI event system raycasts and delivers it exactly as it does a touch.
//
// Usage: TouchDriver stick(0);  each frame before the host runs it: stick.Steer(popup, direction) or
// stick.Release();  a tap: TouchDriver::TapButton(button, 1) or TouchDriver::TapAt(point, 1).
// Needs an installed UI event system (Engine::UI::EventSystem::Current) to find where a finger hits;
// without one nothing is pressed and the calls report false.
#pragma once

#include <glm/vec2.hpp>

namespace Engine::UI {
class Button;
}

namespace Tessel::Pellow::UI {
class PlayerInputPopup;
}

namespace Tessel::Pellow::App {

class TouchDriver {
public:
    explicit TouchDriver(int pointerId) : _pointerId(pointerId) {}

    // Where a thumb rests on the joystick overlay, low in the middle first, with the whole drag circle
    // on the overlay (sliding onto another control would end the gesture); the radius is the screen
    // pixels of full deflection. False when no such spot is free.
    static bool FindOverlaySpot(const UI::PlayerInputPopup& popup, glm::vec2& press, float& radius);
    // The finger on the joystick at full deflection along `direction` (the stick's y is world z):
    // pressed at a free spot first if it is not down yet. Does nothing without a joystick overlay.
    void Steer(const UI::PlayerInputPopup* popup, glm::vec2 direction);
    void Release();
    bool Down() const { return _down; }

    // A tap at a point of the button where the button is what a finger hits; false when there is none.
    static bool TapButton(Engine::UI::Button& button, int pointerId);
    // A press and release at one screen point.
    static void TapAt(glm::vec2 point, int pointerId);

private:
    int _pointerId = 0;
    bool _down = false;
    glm::vec2 _press{0.0f};
    glm::vec2 _last{0.0f};
    float _radius = 0.0f;
};

}  // namespace Tessel::Pellow::App
