// First system of the frame: waits for every worker job that a system queued for completion during
// the previous frame, so nothing this frame reads half-written results. Does the same at shutdown,
// before the containers the jobs write are released.
#pragma once

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"

namespace Tessel::Pellow::Systems {

class FinalizeJobAtNewFrameSystem final : public IGameSystem<GlobalState> {
public:
    void Init(GlobalState& state) override;
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState& state) override;

    // Completes every job queued on the frame-start channel and empties it.
    static void CompleteQueuedJobs();
};

}  // namespace Tessel::Pellow::Systems
