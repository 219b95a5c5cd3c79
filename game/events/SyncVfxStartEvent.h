// Starts a level-wide particle effect after a delay.
// Pushed by: SleepPointActivationSystem (sleep) and KeyApplySystem (teleport).
// Taken by: WorldSyncSystem, one.
// Cleared by: the life cycle when the next level is built.
#pragma once

#include "game/db/VfxType.h"

namespace Tessel::Pellow::Events {

struct SyncVfxStartEvent {
    VfxType Type{};
    float Duration = 0.0f;  // seconds
    float Delay = 0.0f;     // seconds

    SyncVfxStartEvent() = default;
    SyncVfxStartEvent(VfxType type, float duration, float delay)
        : Type(type), Duration(duration), Delay(delay) {}
};

}  // namespace Tessel::Pellow::Events
