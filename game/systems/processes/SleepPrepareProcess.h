// Payload of a sleep preparation process: the sleep point the player lies down at.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Systems {

struct SleepPrepareProcess {
    int32_t SleepPointId = 0;  // index into the battle state's sleep point list
};

}  // namespace Tessel::Pellow::Systems
