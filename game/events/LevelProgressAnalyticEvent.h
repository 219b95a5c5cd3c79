// A level's start or completion, forwarded to the analytics service.
// Pushed by: level building (start) and LifeCycleSystem's next level (complete).
// Taken by: AnalyticsSystem, all.
// Cleared by: nobody else.
#pragma once

#include <cstdint>

#include "game/systems/analytics/ProgressionStatus.h"

namespace Tessel::Pellow::Events {

struct LevelProgressAnalyticEvent {
    Systems::ProgressionStatus Status{};
    int32_t Level = 0;  // 0-based level index

    LevelProgressAnalyticEvent() = default;
    LevelProgressAnalyticEvent(Systems::ProgressionStatus status, int32_t level)
        : Status(status), Level(level) {}
};

}  // namespace Tessel::Pellow::Events
