/*
 * Checks how the player picks up key gems lying in the level: within 2.5 in the ground plane,
 * during battle play, and at most one per step. A pick removes the gem from KeyGemsLoot, asks for
 * one key through AddResourcesEvent and reports the gem's list index in the mutation. The index
 * refers to the list as it was before the removal, and the removal reorders the list, so the tests
 * check both together.
 */
#include "game/systems/keys/KeyCollectSystem.h"

#include <vector>

#include <gtest/gtest.h>

#include "game/events/AddResourcesEvent.h"
#include "game/events/SpawnWorldToUIAnimationEvent.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Events::AddResourcesEvent;
using Testing::CampFixture;
using Testing::Drain;

const glm::vec3 Player{2.0f, 0.0f, 60.0f};

TEST(KeyCollectSystem, PicksUpAKeyGemWithinReachInTheGroundPlane) {
    const struct {
        const char* Name;
        glm::vec3 Offset;  // gem from the player
        GamePhase Phase;
        bool Picked;
    } cases[] = {
        {"exactly 2.5 away, deep in the snow", {1.5f, -4.0f, 2.0f}, GamePhase::BattleProgress, true},
        {"straight above", {0.0f, 9.0f, 0.0f}, GamePhase::BattleProgress, true},
        {"just out of reach", {0.0f, 0.0f, 2.501f}, GamePhase::BattleProgress, false},
        {"during the fly-over", {0.0f, 0.0f, 0.0f}, GamePhase::FieldObserve, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CampFixture camp;
        // A gem far out of reach comes first, so the one under test sits at index 1 and a fixed
        // index of 0 would show up as an error.
        camp.Battle.KeyGemsLoot.Add(Player + glm::vec3(30.0f, 0.0f, 0.0f));
        camp.Battle.KeyGemsLoot.Add(Player + c.Offset);
        camp.State.Phase = c.Phase;
        // Speed does not matter.
        camp.MoveTo(Player, 5.0f);

        KeyCollectSystem().Refresh(camp.State);

        const std::vector<AddResourcesEvent> events = Drain<AddResourcesEvent>();
        if (!c.Picked) {
            EXPECT_TRUE(events.empty());
            EXPECT_EQ(camp.Battle.KeyGemsLoot.Length(), 2);
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        ASSERT_EQ(events[0].ToEnqueue.Length(), 1);
        EXPECT_EQ(events[0].ToEnqueue[0], (ResourceValue{1, CurrencyType::Keys}));
        // A pick costs nothing, so the list of payments is not even created; code that reads the
        // event has to check for that.
        EXPECT_FALSE(events[0].ToDequeue.IsCreated());
        EXPECT_EQ(events[0].Mutation, ResourceMutation(ResourceMutationReason::Key, {1, 0, 0}));
        ASSERT_EQ(camp.Battle.KeyGemsLoot.Length(), 1);
        // The far gem must be the one that stays.
        EXPECT_EQ(camp.Battle.KeyGemsLoot[0], Player + glm::vec3(30.0f, 0.0f, 0.0f));
    }
}

TEST(KeyCollectSystem, TwoKeysInReachArePickedUpOneAFrameInListOrder) {
    CampFixture camp;
    const glm::vec3 far{-40.0f, 0.0f, 0.0f};
    const glm::vec3 near1 = Player + glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 near2 = Player + glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 last{40.0f, 0.0f, 0.0f};
    // Far gems at both ends show that the search skips what is out of reach, and the last one
    // makes the move on removal visible.
    for (const glm::vec3& gem : {far, near1, near2, last})
        camp.Battle.KeyGemsLoot.Add(gem);
    camp.MoveTo(Player);

    std::vector<int> pickedIndex;
    // The third frame has nothing left in reach and must add no pick.
    for (int frame = 0; frame < 3; ++frame) {
        camp.Frame([&] { KeyCollectSystem().Refresh(camp.State); });
        // This event carries the picked index too, so it can be read after the frame has applied
        // the new keys to the count.
        for (const auto& e : Drain<Events::SpawnWorldToUIAnimationEvent>())
            pickedIndex.push_back(e.Mutation.Data.x);
    }

    // The first pick moves the last gem into index 1, so the second near gem is still at index 2.
    EXPECT_EQ(pickedIndex, (std::vector<int>{1, 2}));
    EXPECT_EQ(camp.Count(CurrencyType::Keys), 2);
    ASSERT_EQ(camp.Battle.KeyGemsLoot.Length(), 2);
    // The list goes from far, near1, near2, last to far, last, near2, and then to far, last.
    EXPECT_EQ(camp.Battle.KeyGemsLoot[0], far);
    EXPECT_EQ(camp.Battle.KeyGemsLoot[1], last);
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
