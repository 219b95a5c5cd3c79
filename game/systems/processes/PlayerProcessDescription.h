// The player's single timed interaction: where it takes place, how far the player may stray, when it
// started and when it may complete. Starters write it into the battle state; the process system ends it.
#pragma once

#include <cmath>

#include <glm/vec2.hpp>

#include "game/systems/processes/ProcessType.h"

namespace Tessel::Pellow::Systems {

// A value record: set once by its constructor and never changed, only replaced or dropped.
struct PlayerProcessDescription {
    glm::vec2 Center{0.0f};      // ground plane: world x, world z
    float LeaveRadiusSq = 0.0f;  // the player must stay inside this circle (its rim counts as inside)
    float StartTime = 0.0f;      // game time, seconds
    float EndTime = 0.0f;        // game time, seconds; completes in the first frame strictly after it
    ProcessType Type = ProcessType::Exchange;

    PlayerProcessDescription() = default;
    PlayerProcessDescription(glm::vec2 center, float leaveRadiusSq, float startTime, float endTime,
                             ProcessType type)
        : Center(center), LeaveRadiusSq(leaveRadiusSq), StartTime(startTime), EndTime(endTime), Type(type) {}

    // The share of the process still to run at game time `now`, in [0, 1]. A zero-length process
    // divides 0 by 0 at its end; that reads as "all of it left" rather than poisoning the bar with NaN.
    float RemainingFactor(float now) const {
        const float remaining = (EndTime - now) / (EndTime - StartTime);
        if (std::isnan(remaining)) return 1.0f;
        return remaining < 0.0f ? 0.0f : (remaining > 1.0f ? 1.0f : remaining);
    }

    // What the progress bar shows: 0 at the start, 1 at the end.
    float ProgressFactor(float now) const { return 1.0f - RemainingFactor(now); }
};

}  // namespace Tessel::Pellow::Systems
