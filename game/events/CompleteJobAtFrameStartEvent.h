// A worker job that the first system of the next frame must wait for, so the job overlaps the rest
// of its frame and is finished before anything of the next frame reads its results.
// Pushed by: SnowMeltingSystem (vertex jobs) and level building (gem placement job).
// Taken by: FinalizeJobAtNewFrameSystem at the start of the next frame, all.
// Cleared by: nobody else.
#pragma once

#include <cstdint>

#include "engine/base/Time.h"
#include "engine/jobs/JobHandle.h"

namespace Tessel::Pellow::Events {

struct CompleteJobAtFrameStartEvent {
    Engine::JobHandle Job;
    int32_t Frame = 0;  // the frame counter when the event was made; kept for debugging only

    CompleteJobAtFrameStartEvent() = default;
    explicit CompleteJobAtFrameStartEvent(Engine::JobHandle job)
        : Job(job), Frame(Engine::Time::FrameCount()) {}
};

}  // namespace Tessel::Pellow::Events
