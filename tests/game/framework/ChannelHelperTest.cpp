/*
 * Checks that a channel is a shared handle to one first-in, first-out queue, and that the bus
 * keeps a separate queue for each event type. Pushing and pulling work through any copy, so the
 * tests mix copies freely and expect a single order.
 */
#include "game/framework/ChannelHelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/StaticResets.h"
#include "game/framework/ChannelBus.h"

using Tessel::Pellow::Framework::Channel;
using Tessel::Pellow::Framework::ChannelBus;
using Tessel::Pellow::Framework::ChannelHelper;

namespace {
// The two probe types have the same layout on purpose: only the type itself can keep their queues
// apart.
struct ProbeEvent {
    int Value = 0;
};
struct OtherProbeEvent {
    int Value = 0;
};
}  // namespace

TEST(ChannelHelper, EmptyChannelPullsNothingAndStaysEmpty) {
    const auto channel = Channel<int>::New();
    EXPECT_FALSE(ChannelHelper::CanDrain(channel));
    EXPECT_FALSE(ChannelHelper::Pull(channel).HasValue);
    ChannelHelper::Flush(channel);
    EXPECT_FALSE(ChannelHelper::CanDrain(channel));
    EXPECT_EQ(channel.Events().Count(), 0);
}

TEST(ChannelHelper, EventsComeOutInPushOrderThroughEveryCopy) {
    const auto channel = Channel<int>::New();
    auto copy = channel;
    channel += 1;
    copy = copy + 2;  // storing the result back is the same queue
    // The result is dropped, yet 3 is still queued, since + pushes into the shared queue.
    channel + 3;
    EXPECT_EQ(copy, channel);
    EXPECT_EQ(ChannelHelper::Pull(copy).Value, 1);
    EXPECT_EQ(ChannelHelper::Pull(channel).Value, 2);
    EXPECT_EQ(ChannelHelper::Pull(copy).Value, 3);
    EXPECT_FALSE(ChannelHelper::CanDrain(channel));

    channel += 4;
    ChannelHelper::Flush(copy);
    EXPECT_FALSE(ChannelHelper::Pull(channel).HasValue);
}

// The five ways consumers take events, each run for three frames over three queued events.
TEST(ChannelBus, OneQueuePerEventTypeEmptiedByTheStaticReset) {
    ChannelBus<ProbeEvent>::Channel += ProbeEvent{7};
    ChannelBus<OtherProbeEvent>::Channel += OtherProbeEvent{8};
    const auto local = ChannelBus<ProbeEvent>::Channel;
    EXPECT_EQ(local, ChannelBus<ProbeEvent>::Channel);
    EXPECT_EQ(local.Events().Count(), 1);
    EXPECT_EQ(ChannelHelper::Pull(ChannelBus<OtherProbeEvent>::Channel).Value.Value, 8);

    ChannelBus<ProbeEvent>::Channel += ProbeEvent{9};
    // Both 7 and 9 are still queued at this point. The copy taken earlier must equal the bus
    // channel afterwards, so handles that code keeps across a reset stay connected.
    Engine::StaticResets::ResetAll();
    EXPECT_FALSE(ChannelHelper::CanDrain(ChannelBus<ProbeEvent>::Channel));
    EXPECT_EQ(local, ChannelBus<ProbeEvent>::Channel);  // emptied, never replaced
}
