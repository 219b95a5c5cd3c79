#include "game/events/AddResourcesEvent.h"

#include <gtest/gtest.h>

#include "engine/jobs/JobArray.h"
#include "engine/jobs/Memory.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"

using Tessel::Pellow::Events::AddResourcesEvent;
using Tessel::Pellow::Framework::ChannelBus;
using Tessel::Pellow::Framework::ChannelHelper;
using Tessel::Pellow::Systems::CurrencyType;
using Tessel::Pellow::Systems::ResourceMutation;
using Tessel::Pellow::Systems::ResourceMutationReason;
using Tessel::Pellow::Systems::ResourceValue;

// A trade as an exchanger makes it: the producer fills frame-temporary arrays, pushes, and a later
// system of the same frame takes the event and reads the very same buffers.
TEST(AddResourcesEvent, CarriesTempArraysThroughItsChannelWithinAFrame) {
    const auto& channel = ChannelBus<AddResourcesEvent>::Channel;
    const int tempBlocks = Engine::Memory::LiveAllocations(Engine::Allocator::Temp);
    {
        Engine::JobArray<ResourceValue> gains(1, Engine::Allocator::Temp);
        Engine::JobArray<ResourceValue> payments(2, Engine::Allocator::Temp);
        gains[0] = {10, CurrencyType::Gold};
        payments[0] = {-3, CurrencyType::Gems};
        payments[1] = {-1, CurrencyType::Gears};
        channel += AddResourcesEvent{gains, payments,
                                     ResourceMutation(ResourceMutationReason::Exchanger, {5, 0, 0})};
    }
    // Queueing copies the handles, not the elements.
    EXPECT_EQ(Engine::Memory::LiveAllocations(Engine::Allocator::Temp), tempBlocks + 2);

    const auto taken = ChannelHelper::Pull(channel);
    ASSERT_TRUE(taken.HasValue);
    const AddResourcesEvent& event = taken.Value;
    ASSERT_EQ(event.ToEnqueue.Length(), 1);
    ASSERT_EQ(event.ToDequeue.Length(), 2);
    EXPECT_EQ(event.ToEnqueue.GetAllocator(), Engine::Allocator::Temp);
    EXPECT_EQ(event.ToEnqueue[0], (ResourceValue{10, CurrencyType::Gold}));
    EXPECT_EQ(event.ToDequeue[0], (ResourceValue{-3, CurrencyType::Gems}));
    EXPECT_EQ(event.ToDequeue[1], (ResourceValue{-1, CurrencyType::Gears}));
    EXPECT_EQ(event.Mutation, ResourceMutation(ResourceMutationReason::Exchanger, {5, 0, 0}));

    // Nothing left: the absent option's record holds no buffers, so a consumer's release is harmless.
    auto none = ChannelHelper::Pull(channel);
    EXPECT_FALSE(none.HasValue);
    EXPECT_FALSE(none.Value.ToEnqueue.IsCreated());
    EXPECT_FALSE(none.Value.ToDequeue.IsCreated());
    none.Value.ToEnqueue.Dispose();
    none.Value.ToDequeue.Dispose();
}
