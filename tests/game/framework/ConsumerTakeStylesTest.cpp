// The take style of real consumers: three events of a kind wait in the channel, the consumer's step
// runs once, and what it leaves says how it takes them (all, one, flag, test). The words are those of
// game/events/Events.h.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/jobs/JobArray.h"
#include "game/events/AddResourcesEvent.h"
#include "game/events/EnableFlamerEvent.h"
#include "game/events/ForceViewAtPointEvent.h"
#include "game/events/PlayCameraShakeEvent.h"
#include "game/events/SyncPlayerRotationWithProcessEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/battle/BattleSystem.h"
#include "game/systems/camera/CameraShakeSystem.h"
#include "game/systems/level/LifeCycleSystem.h"
#include "game/systems/world/WorldSyncSystem.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Framework::ChannelBus;
using Testing::CampFixture;

// Counts without taking anything, so it can be called before and after a step without affecting
// the result.
template <class E>
int Queued() {
    return ChannelBus<E>::Channel.Events().Count();
}

// Builds a resource event with created arrays of length zero, so the resource step has real
// buffers to read but no amounts to apply. The camp's counts are thus left alone for the rows that
// follow.
Events::AddResourcesEvent NoChange() {
    Events::AddResourcesEvent event;
    event.ToEnqueue = Engine::JobArray<ResourceValue>(0, Engine::Allocator::Temp);
    event.ToDequeue = Engine::JobArray<ResourceValue>(0, Engine::Allocator::Temp);
    return event;
}

// The function fields hide the event type, which lets rows about different channels share one
// table and one loop. With three events queued, taking all leaves 0, taking one leaves 2, and
// merely testing for presence leaves 3.
struct Case {
    std::string Consumer;
    std::function<void()> PushThree;
    std::function<void(GlobalState&)> Step;
    std::function<int()> Left;
    int Expected;  // events left after one step
};

TEST(ConsumerTakeStyles, EachConsumerLeavesWhatItsTakeStyleLeaves) {
    CampFixture camp;
    const std::vector<Case> cases = {
        {"LifeCycleSystem resources: all",
         [] {
             for (int i = 0; i < 3; ++i)
                 ChannelBus<Events::AddResourcesEvent>::Channel += NoChange();
         },
         [](GlobalState& s) { LifeCycleSystem::UpdateResources(s); }, &Queued<Events::AddResourcesEvent>, 0},
        {"BattleSystem forced view: one",
         [] {
             // Only one request is used per step, so the other two wait for later steps.
             for (int i = 0; i < 3; ++i)
                 ChannelBus<Events::ForceViewAtPointEvent>::Channel +=
                     Events::ForceViewAtPointEvent{{1.0f, 0.0f}};
         },
         [](GlobalState& s) { BattleSystem::HandleForcePlayerRotationEvent(s.BattleState); },
         &Queued<Events::ForceViewAtPointEvent>, 2},
        {"WorldSyncSystem rotation request: one",
         [] {
             for (int i = 0; i < 3; ++i)
                 ChannelBus<Events::SyncPlayerRotationWithProcessEvent>::Channel +=
                     Events::SyncPlayerRotationWithProcessEvent{};
         },
         [](GlobalState& s) { WorldSyncSystem::HandleRotationRequest(s); },
         &Queued<Events::SyncPlayerRotationWithProcessEvent>, 2},
        {"WorldSyncSystem flame: flag",
         [] {
             // A flag consumer treats three requests like one and empties the queue. The count
             // left is 0, the same as for a consumer that handles each event, so this row does not
             // tell those two styles apart.
             for (int i = 0; i < 3; ++i)
                 ChannelBus<Events::EnableFlamerEvent>::Channel += Events::EnableFlamerEvent{};
         },
         [](GlobalState& s) { WorldSyncSystem::SyncPlayer(s); }, &Queued<Events::EnableFlamerEvent>, 0},
        {"CameraShakeSystem shake request: test",
         [] {
             for (int i = 0; i < 3; ++i)
                 ChannelBus<Events::PlayCameraShakeEvent>::Channel += Events::PlayCameraShakeEvent{};
         },
         [](GlobalState& s) {
             // The system is made on the spot and only its Refresh runs. It looks at whether a
             // request is queued and removes none, so all three remain.
             CameraShakeSystem shake;
             shake.Refresh(s);
         },
         &Queued<Events::PlayCameraShakeEvent>, 3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Consumer);
        test.PushThree();
        // The channels are static and outlive a single test, so an event left over from elsewhere
        // would show here as a count above 3, before it could distort the result of the step.
        ASSERT_EQ(test.Left(), 3);
        test.Step(camp.State);
        EXPECT_EQ(test.Left(), test.Expected);
    }
    // Two forced-view requests remain from their row, and the channel outlives the camp; without
    // the flush they could turn the player in a later test.
    Framework::ChannelHelper::Flush(ChannelBus<Events::ForceViewAtPointEvent>::Channel);
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
