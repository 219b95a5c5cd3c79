// The moves made while closing the holes of the bag, each (from index, to index) in the order made,
// so item views can follow their gems. The chain is Temp memory, valid in its frame only.
// Pushed by: LifeCycleSystem's bag compaction.
// Taken by: nobody.
// Cleared by: FrameClearSystem at the end of every frame.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>

#include "engine/jobs/JobList.h"

namespace Tessel::Pellow::Events {

struct PlayerBagSwapEvent {
    Engine::JobList<glm::ivec2> SwapChain;
    int32_t BagCapacity = 0;  // the bag's length after the holes were closed
};

}  // namespace Tessel::Pellow::Events
