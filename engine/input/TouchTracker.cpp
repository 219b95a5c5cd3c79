/*
 * Maps platform touches to pointer ids through a fixed array of slots, where a slot's index
 * decides the id. Down claims a slot, Move updates it, and Up, Cancel or ReleaseAll frees it for
 * the next finger.
 */
#include "engine/input/TouchTracker.h"

#include <algorithm>

namespace Engine {

TouchTracker::Slot* TouchTracker::Find(TouchId touch) {
    auto it =
        std::find_if(_slots.begin(), _slots.end(), [&](const Slot& s) { return s.Used && s.Touch == touch; });
    return it == _slots.end() ? nullptr : &*it;
}

void TouchTracker::Down(TouchId touch, glm::vec2 position, const Emit& emit) {
    if (Find(touch)) return;
    auto it = std::find_if(_slots.begin(), _slots.end(), [](const Slot& s) { return !s.Used; });
    // With every slot taken the finger is never recorded, so its later moves and lift find no slot
    // and stay silent.
    if (it == _slots.end()) return;
    *it = {true, touch, position};
    // The id is the slot index plus FirstPointerId: slot 2 gives pointer 3.
    emit({PointerEventType::Down, FirstPointerId + static_cast<int>(it - _slots.begin()), position});
}

void TouchTracker::Move(TouchId touch, glm::vec2 position, const Emit& emit) {
    Slot* slot = Find(touch);
    if (!slot || slot->Position == position) return;
    slot->Position = position;
    emit({PointerEventType::Drag, FirstPointerId + static_cast<int>(slot - _slots.data()), position});
}

void TouchTracker::Up(TouchId touch, glm::vec2 position, const Emit& emit) {
    Slot* slot = Find(touch);
    if (!slot) return;
    // Freed before the emit, so a callback that asks ActiveCount no longer counts this finger.
    slot->Used = false;
    emit({PointerEventType::Up, FirstPointerId + static_cast<int>(slot - _slots.data()), position});
}

void TouchTracker::Cancel(TouchId touch, glm::vec2 position, const Emit& emit) {
    Slot* slot = Find(touch);
    if (!slot) return;
    slot->Used = false;
    emit({PointerEventType::Cancel, FirstPointerId + static_cast<int>(slot - _slots.data()), position});
}

void TouchTracker::ReleaseAll(const Emit& emit) {
    for (size_t i = 0; i < _slots.size(); ++i) {
        if (!_slots[i].Used) continue;
        _slots[i].Used = false;
        // No platform position comes with this call, so the finger lifts where it was last seen.
        emit({PointerEventType::Up, FirstPointerId + static_cast<int>(i), _slots[i].Position});
    }
}

int TouchTracker::ActiveCount() const {
    return static_cast<int>(
        std::count_if(_slots.begin(), _slots.end(), [](const Slot& s) { return s.Used; }));
}

}  // namespace Engine
