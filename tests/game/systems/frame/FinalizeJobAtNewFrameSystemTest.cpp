#include "game/systems/frame/FinalizeJobAtNewFrameSystem.h"

#include <atomic>

#include <gtest/gtest.h>

#include "engine/jobs/JobScheduler.h"
#include "game/events/CompleteJobAtFrameStartEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"

using namespace Tessel::Pellow;
using Events::CompleteJobAtFrameStartEvent;
using Framework::ChannelBus;
using Framework::ChannelHelper;

namespace {

std::atomic<int> g_ran{0};

struct CountJob {
    void Execute() { ++g_ran; }
};

// With no worker threads nothing runs until someone completes it, so a job that ran was completed.
TEST(FinalizeJobAtNewFrameSystemTest, CompletesEveryQueuedJobAndEmptiesTheChannel) {
    Engine::JobScheduler::Init(0);
    const auto& channel = ChannelBus<CompleteJobAtFrameStartEvent>::Channel;
    for (int i = 0; i < 3; ++i)
        channel += CompleteJobAtFrameStartEvent(Engine::Jobs::Schedule(CountJob{}));
    // A job that depends on a queued one also finishes: Complete waits for the whole chain.
    Engine::JobHandle first = Engine::Jobs::Schedule(CountJob{});
    channel += CompleteJobAtFrameStartEvent(Engine::Jobs::Schedule(CountJob{}, first));
    g_ran = 0;

    Systems::FinalizeJobAtNewFrameSystem::CompleteQueuedJobs();

    EXPECT_EQ(g_ran.load(), 5);
    EXPECT_FALSE(ChannelHelper::CanDrain(channel));
    Systems::FinalizeJobAtNewFrameSystem::CompleteQueuedJobs();  // nothing queued: nothing to do
    EXPECT_EQ(g_ran.load(), 5);
}

}  // namespace
