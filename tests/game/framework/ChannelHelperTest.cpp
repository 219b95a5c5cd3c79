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
struct ProbeEvent {
    int Value = 0;
};
struct OtherProbeEvent {
    int Value = 0;
};
// What the flag and test consumers record when they act.
constexpr int Flagged = 0;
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
TEST(ChannelHelper, TakeStyles) {
    using Consumer = std::function<void(const Channel<int>&, std::vector<int>&)>;
    struct Case {
        std::string Name;
        Consumer Consume;
        std::vector<std::vector<int>> ActedPerFrame;
        int LeftAfterFirstFrame;
    };
    const std::vector<Case> cases = {
        {"all",
         [](const Channel<int>& c, std::vector<int>& acted) {
             while (ChannelHelper::CanDrain(c))
                 acted.push_back(ChannelHelper::Pull(c).Value);
         },
         {{1, 2, 3}, {}, {}},
         0},
        {"one",
         [](const Channel<int>& c, std::vector<int>& acted) {
             if (auto [has, value] = ChannelHelper::Pull(c); has) acted.push_back(value);
         },
         {{1}, {2}, {3}},
         2},
        {"one and drop",
         [](const Channel<int>& c, std::vector<int>& acted) {
             if (auto [has, value] = ChannelHelper::Pull(c); has) acted.push_back(value);
             ChannelHelper::Flush(c);
         },
         {{1}, {}, {}},
         0},
        {"flag",
         [](const Channel<int>& c, std::vector<int>& acted) {
             if (!ChannelHelper::CanDrain(c)) return;
             acted.push_back(Flagged);
             ChannelHelper::Flush(c);
         },
         {{Flagged}, {}, {}},
         0},
        {"test",
         [](const Channel<int>& c, std::vector<int>& acted) {
             if (ChannelHelper::CanDrain(c)) acted.push_back(Flagged);
         },
         {{Flagged}, {Flagged}, {Flagged}},
         3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const auto channel = Channel<int>::New();
        channel += 1;
        channel += 2;
        channel += 3;
        for (size_t frame = 0; frame < test.ActedPerFrame.size(); ++frame) {
            std::vector<int> acted;
            test.Consume(channel, acted);
            EXPECT_EQ(acted, test.ActedPerFrame[frame]) << "frame " << frame;
            if (frame == 0) {
                EXPECT_EQ(channel.Events().Count(), test.LeftAfterFirstFrame);
            }
        }
    }
}

TEST(ChannelBus, OneQueuePerEventTypeEmptiedByTheStaticReset) {
    ChannelBus<ProbeEvent>::Channel += ProbeEvent{7};
    ChannelBus<OtherProbeEvent>::Channel += OtherProbeEvent{8};
    const auto local = ChannelBus<ProbeEvent>::Channel;
    EXPECT_EQ(local, ChannelBus<ProbeEvent>::Channel);
    EXPECT_EQ(local.Events().Count(), 1);
    EXPECT_EQ(ChannelHelper::Pull(ChannelBus<OtherProbeEvent>::Channel).Value.Value, 8);

    ChannelBus<ProbeEvent>::Channel += ProbeEvent{9};
    Engine::StaticResets::ResetAll();
    EXPECT_FALSE(ChannelHelper::CanDrain(ChannelBus<ProbeEvent>::Channel));
    EXPECT_EQ(local, ChannelBus<ProbeEvent>::Channel);  // emptied, never replaced
}
