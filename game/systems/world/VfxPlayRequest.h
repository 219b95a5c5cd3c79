// A level effect waiting for its start time.
#pragma once

#include "game/db/VfxType.h"

namespace Tessel::Pellow::Systems {

struct VfxPlayRequest {
    VfxPlayRequest() = default;
    VfxPlayRequest(VfxType type, float duration, float startTime)
        : Type(type), Duration(duration), StartTime(startTime) {}

    VfxType Type{};
    float Duration = 0.0f;   // seconds
    float StartTime = 0.0f;  // game time at which the effect starts
};

}  // namespace Tessel::Pellow::Systems
