// Turns a platform's touch identifiers into the UI's pointer ids: each finger keeps the pointer id it
// got when it went down until it lifts, so a second finger is a second pointer and never takes over
// the gesture of the first (the on-screen joystick stays with the finger that grabbed it).
//
// What it does: Down gives a new finger the lowest free id from FirstPointerId on and emits Down;
// Move and Up of a known finger emit Drag (when it moved) and Up with its id; a repeated Down of a finger
// already down, and Move or Up of a finger it does not know (pressed beyond the limit or before a
// ReleaseAll), emit nothing. Cancel ends a finger the platform took away (a browser's touchcancel)
// with a Cancel, which clicks nothing. ReleaseAll ends every finger that is down (focus lost, page
// hidden).
//
// A finger is known by its device and its id on that device (a browser has one device, 0).
//
// Usage: TouchTracker touches; touches.Down({0, touch.identifier}, pixels, &PointerQueue::Push);
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <glm/vec2.hpp>

#include "engine/input/PointerEvent.h"

namespace Engine {

struct TouchId {
    int64_t Device = 0;
    int64_t Finger = 0;
    friend bool operator==(const TouchId&, const TouchId&) = default;
};

class TouchTracker {
public:
    static constexpr int MaxTouches = 10;
    static constexpr int FirstPointerId = 1;  // pointer 0 is the mouse
    using Emit = std::function<void(const PointerEvent&)>;

    void Down(TouchId touch, glm::vec2 position, const Emit& emit);
    void Move(TouchId touch, glm::vec2 position, const Emit& emit);
    void Up(TouchId touch, glm::vec2 position, const Emit& emit);
    void Cancel(TouchId touch, glm::vec2 position, const Emit& emit);
    void ReleaseAll(const Emit& emit);
    int ActiveCount() const;

private:
    struct Slot {
        bool Used = false;
        TouchId Touch;
        glm::vec2 Position{0.f, 0.f};
    };
    Slot* Find(TouchId touch);

    std::array<Slot, MaxTouches> _slots{};
};

}  // namespace Engine
