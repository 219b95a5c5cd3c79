// The kinds of timed interaction the player can be busy with; the kind selects the completion event
// and the world object the player turns toward.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Systems {

enum class ProcessType : int32_t {
    Exchange = 0,
    ResourceFill = 1,
    LootCollect = 2,
    SleepPreparation = 3,
};

}  // namespace Tessel::Pellow::Systems
