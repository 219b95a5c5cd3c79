// Pointer input as the UI sees it: touches, the mouse and the keyboard/controller-driven virtual
// joystick pointer all arrive as the same records, queued by the host and dispatched between frames.
#pragma once

#include <glm/vec2.hpp>

namespace Engine {

// Cancel ends a gesture without a release: the pointer was taken away from the UI (the fingers of a
// system gesture, a screen that holds the game), so what it pressed lets go and nothing is clicked.
enum class PointerEventType : unsigned char { Down, Drag, Up, Cancel };

struct PointerEvent {
    PointerEventType Type = PointerEventType::Down;
    int PointerId = 0;
    // Screen position in pixels, origin bottom-left (the UI's convention).
    glm::vec2 Position{0.f, 0.f};
};

// Pointer id reserved for the virtual pointer that the keyboard and game controller drive.
inline constexpr int VirtualJoystickPointerId = 1000;

}  // namespace Engine
