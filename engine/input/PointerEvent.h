// Pointer input as the UI sees it: touches, the mouse and the keyboard/controller-driven virtual
// joystick pointer all arrive as the same records, queued by the host and dispatched between frames.
#pragma once

#include <glm/vec2.hpp>

namespace Engine {

enum class PointerEventType : unsigned char { Down, Drag, Up };

struct PointerEvent {
    PointerEventType Type = PointerEventType::Down;
    int PointerId = 0;
    // Screen position in pixels, origin bottom-left (the UI's convention).
    glm::vec2 Position{0.f, 0.f};
};

// Pointer id reserved for the virtual pointer that the keyboard and game controller drive.
inline constexpr int VirtualJoystickPointerId = 1000;

}  // namespace Engine
