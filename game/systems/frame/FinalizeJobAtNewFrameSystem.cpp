/*
 * Drains the frame-start job channel, blocking on each job in turn, with the same routine on
 * refresh and on dispose.
 */
#include "game/systems/frame/FinalizeJobAtNewFrameSystem.h"

#include "game/events/CompleteJobAtFrameStartEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"

namespace Tessel::Pellow::Systems {

using Events::CompleteJobAtFrameStartEvent;
using Framework::ChannelBus;
using Framework::ChannelHelper;

void FinalizeJobAtNewFrameSystem::Init(GlobalState&) {}

void FinalizeJobAtNewFrameSystem::Refresh(GlobalState&) {
    CompleteQueuedJobs();
}

void FinalizeJobAtNewFrameSystem::Dispose(GlobalState&) {
    CompleteQueuedJobs();
}

void FinalizeJobAtNewFrameSystem::CompleteQueuedJobs() {
    const auto& channel = ChannelBus<CompleteJobAtFrameStartEvent>::Channel;
    // Each pull removes its entry, so the loop ends on an empty channel and no job is left for the
    // next frame.
    for (auto queued = ChannelHelper::Pull(channel); queued.HasValue; queued = ChannelHelper::Pull(channel))
        queued.Value.Job.Complete();
}

}  // namespace Tessel::Pellow::Systems
