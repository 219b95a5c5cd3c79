// The analytics service's progression status, with the service's own values: the game reports a
// level's start and its completion.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Systems {

enum class ProgressionStatus : int32_t {
    Start = 1,
    Complete = 2,
};

}  // namespace Tessel::Pellow::Systems
