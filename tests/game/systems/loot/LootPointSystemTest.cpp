/*
 * Checks how a heap of gems on the ground empties into the player's bag. The first test calls the
 * loot system alone and reads the event it pushes. The second runs it with the exchanger over
 * several frames, where both compete for the same bag and the same delay. The last one places two
 * heaps within reach and follows which is taken first.
 */
#include "game/systems/loot/LootPointSystem.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/events/AddResourcesEvent.h"
#include "game/systems/exchange/ExchangeSystem.h"
#include "game/systems/processes/PlayerProcessDescription.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Events::AddResourcesEvent;
using Testing::CampFixture;
using Testing::Drain;

const glm::vec2 Heap{-3.0f, 50.0f};

TEST(LootPointSystem, MovesWhatFitsFromTheHeapInReach) {
    // The reach is 2.5 on the ground. The rim case stands 1.5 and 2.0 away, and 2.25 + 4 = 6.25 is
    // 2.5 squared, with the height of 3 left out; 2.501 is already too far. The amount moved is
    // the smaller of free slots and heap: 8 slots and 20 gems move 8.
    const struct {
        const char* Name;
        int FreeSlots;
        int InHeap;
        glm::vec3 Offset;  // player from the heap's centre
        bool Sleeping;
        float SinceLastTransfer;
        int Moved;  // -1: no event at all
    } cases[] = {
        {"one free slot", 1, 20, {0.0f, 0.0f, 0.0f}, false, 1.0f, 1},
        {"eight free slots", 8, 20, {0.0f, 0.0f, 0.0f}, false, 1.0f, 8},
        {"room for the whole heap", 70, 20, {0.0f, 0.0f, 0.0f}, false, 1.0f, 20},
        {"full bag", 0, 20, {0.0f, 0.0f, 0.0f}, false, 1.0f, -1},
        {"empty heap", 70, 0, {0.0f, 0.0f, 0.0f}, false, 1.0f, -1},
        {"on the rim, height ignored", 70, 20, {1.5f, 3.0f, 2.0f}, false, 1.0f, 20},
        {"just outside", 70, 20, {0.0f, 0.0f, 2.501f}, false, 1.0f, -1},
        {"during a sleep preparation", 70, 20, {0.0f, 0.0f, 0.0f}, true, 1.0f, -1},
        {"exactly the loot delay", 70, 20, {0.0f, 0.0f, 0.0f}, false, BattleState::LootDelay, 20},
        {"just short of the loot delay",
         70,
         20,
         {0.0f, 0.0f, 0.0f},
         false,
         std::nextafter(BattleState::LootDelay, 0.0f),
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CampFixture camp;
        camp.PlaceHeap(Heap, c.InHeap);
        camp.GiveGems(camp.Battle.BagCapacity - c.FreeSlots);
        // Running does not matter for loot.
        camp.MoveTo(glm::vec3(Heap.x, 0.0f, Heap.y) + c.Offset, 3.0f);
        // The time waited is now minus this value, and 0 - (-1.0) = 1.0. Starting from 0 keeps the
        // two cases at the edge of the delay free of rounding.
        camp.Battle.LastProcessDataTime = -c.SinceLastTransfer;  // real time is 0
        // Place, room and delay would all allow a transfer in this case, so only the running
        // process can hold the loot back.
        if (c.Sleeping)
            camp.Battle.ActiveProcess = Corvane::Core::Option<PlayerProcessDescription>(
                PlayerProcessDescription(Heap, 4.0f, 0.0f, 0.35f, ProcessType::SleepPreparation));

        LootPointSystem().Refresh(camp.State);

        const std::vector<AddResourcesEvent> events = Drain<AddResourcesEvent>();
        if (c.Moved < 0) {
            EXPECT_TRUE(events.empty());
            EXPECT_EQ(camp.Battle.PersistentLootPoints[0].Amount, c.InHeap);
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        ASSERT_EQ(events[0].ToEnqueue.Length(), 1);
        EXPECT_EQ(events[0].ToEnqueue[0], (ResourceValue{c.Moved, CurrencyType::Gems}));
        EXPECT_FALSE(events[0].ToDequeue.IsCreated());
        // The data holds the heap's index and then the amount, so eight free slots give {0, 8, 0}.
        EXPECT_EQ(events[0].Mutation, ResourceMutation(ResourceMutationReason::Loot, {0, c.Moved, 0}));
        // The heap shrinks during Refresh itself, while the gems for the bag travel in the event,
        // which nothing applies in this test.
        EXPECT_EQ(camp.Battle.PersistentLootPoints[0].Amount, c.InHeap - c.Moved);
        EXPECT_EQ(camp.Battle.LastProcessDataTime, -c.SinceLastTransfer) << "loot sets no pacing time";
    }
}

TEST(LootPointSystem, AHeapLargerThanTheRoomWaitsUntilATradeMakesRoom) {
    CampFixture camp;
    camp.PlaceHeap(Heap, 20);
    camp.PlaceExchanger(0, Heap);  // gems to gold, five gems a step
    camp.GiveGems(62);
    camp.MoveTo({Heap.x, 0.0f, Heap.y});
    std::vector<int> heapAfterFrame;
    for (int frame = 1; frame <= 4; ++frame) {
        // The exchanger goes first, so in frame 3 the trade has already been made when the loot
        // system looks.
        camp.Frame([&] {
            ExchangeSystem().Refresh(camp.State);
            LootPointSystem().Refresh(camp.State);
        });
        heapAfterFrame.push_back(camp.Battle.PersistentLootPoints[0].Amount);
    }

    // Frame 1 fills the 8 free slots; frame 2 finds the bag full; frame 3 is the first trade (the
    // exchanger waits for its delay from the level start), which also holds loot back for that frame;
    // frame 4 takes the 5 freed slots.
    EXPECT_EQ(heapAfterFrame, (std::vector<int>{12, 12, 12, 7}));
    EXPECT_EQ(camp.Battle.PlayerBag.Length(), camp.Battle.BagCapacity);
    // No gem is lost: the 62 carried and the 20 in the heap are now 70 in the bag, 7 in the heap
    // and 5 traded.
    EXPECT_EQ(camp.Count(CurrencyType::Gems), camp.Battle.BagCapacity);
    EXPECT_EQ(camp.Count(CurrencyType::Gold), 15);
}

TEST(LootPointSystem, OverlappingHeapsEmptyInListOrder) {
    CampFixture camp;
    camp.PlaceHeap(Heap, 10);
    camp.PlaceHeap(Heap + glm::vec2(1.0f, 0.0f), 15);
    // Halfway between the centres, 0.5 from each, so both heaps are in reach and distance cannot
    // decide the order.
    camp.MoveTo({Heap.x + 0.5f, 0.0f, Heap.y});
    // Loot does not change this time, so one setting lets all three frames transfer. The third
    // finds both heaps empty and adds nothing to the list.
    camp.Battle.LastProcessDataTime = -1.0f;

    std::vector<glm::ivec3> taken;  // one heap a frame: (id, amount)
    for (int frame = 0; frame < 3; ++frame) {
        LootPointSystem().Refresh(camp.State);
        for (const AddResourcesEvent& e : Drain<AddResourcesEvent>())
            taken.push_back(e.Mutation.Data);
    }
    EXPECT_EQ(taken, (std::vector<glm::ivec3>{{0, 10, 0}, {1, 15, 0}}));
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
