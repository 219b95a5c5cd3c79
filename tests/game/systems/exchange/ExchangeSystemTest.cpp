/*
 * Runs the resource exchange step on a camp whose player stands near placed exchangers, and checks
 * whether it trades, how much, through which exchanger and how often. Some tests call Refresh
 * directly and drain AddResourcesEvent to see what the step asks for; others run it inside
 * camp.Frame, after which the counts and the bag show the change applied.
 * Battle.LastProcessDataTime is the shared state behind the pacing: a trade stamps it, and the
 * next trade must wait until the delay has passed since that stamp.
 */
#include "game/systems/exchange/ExchangeSystem.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/db/DefaultResourceExchangerDescription.h"
#include "game/events/AddResourcesEvent.h"
#include "game/systems/processes/PlayerProcessDescription.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Events::AddResourcesEvent;
using Testing::CampFixture;
using Testing::Drain;

// The shipped exchangers: 0 trades 1 gem for 3 gold, up to 5 at a time; 1 trades 10 gold for 1 gear,
// one at a time. Both have a use radius of 2.
constexpr int GemsToGold = 0;
constexpr int GoldToGears = 1;
// A point on the ground plane: x is world x and y is world z, which is why it becomes {Post.x, 0,
// Post.y} when the player is moved there.
const glm::vec2 Post{4.0f, -6.0f};

TEST(ExchangeSystem, TradesOnlyWhenEveryConditionHolds) {
    const struct {
        const char* Name;
        int Gold;
        glm::vec3 Offset;  // player from the exchanger's player point
        bool Sleeping;
        GamePhase Phase;
        // The delay is inclusive: exactly ProcessDelay seconds is enough, while std::nextafter
        // towards 0 gives the largest float below it, which is not.
        float SinceLastTransfer;
        bool Trades;
    } cases[] = {
        {"exactly one lot held", 10, {0.5f, 0.0f, 0.0f}, false, GamePhase::BattleProgress, 1.0f, true},
        {"less than one lot", 9, {0.5f, 0.0f, 0.0f}, false, GamePhase::BattleProgress, 1.0f, false},
        {"on the rim, height ignored", 10, {0.0f, 7.0f, 2.0f}, false, GamePhase::BattleProgress, 1.0f, true},
        {"just outside the circle", 10, {0.0f, 0.0f, 2.001f}, false, GamePhase::BattleProgress, 1.0f, false},
        {"during a sleep preparation", 10, {0.0f, 0.0f, 0.0f}, true, GamePhase::BattleProgress, 1.0f, false},
        {"while a shop pauses play", 10, {0.0f, 0.0f, 0.0f}, false, GamePhase::BattlePause, 1.0f, false},
        {"exactly the process delay",
         10,
         {0.0f, 0.0f, 0.0f},
         false,
         GamePhase::BattleProgress,
         BattleState::ProcessDelay,
         true},
        {"just short of the delay",
         10,
         {0.0f, 0.0f, 0.0f},
         false,
         GamePhase::BattleProgress,
         std::nextafter(BattleState::ProcessDelay, 0.0f),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CampFixture camp;
        camp.PlaceExchanger(GoldToGears, Post);
        camp.Count(CurrencyType::Gold) = c.Gold;
        // Reach is measured in x and z alone. The offset {0, 7, 2} is 2 away in the plane and
        // trades in spite of its height, while {0, 0, 2.001} is refused.
        camp.MoveTo(glm::vec3(Post.x, 0.0f, Post.y) + c.Offset);
        camp.State.Phase = c.Phase;
        // Real time is 0 here, so the difference is exactly the one written.
        camp.Battle.LastProcessDataTime = -c.SinceLastTransfer;
        if (c.Sleeping)
            camp.Battle.ActiveProcess = Corvane::Core::Option<PlayerProcessDescription>(
                PlayerProcessDescription(Post, 4.0f, 0.0f, 0.35f, ProcessType::SleepPreparation));

        ExchangeSystem().Refresh(camp.State);

        const std::vector<AddResourcesEvent> events = Drain<AddResourcesEvent>();
        if (!c.Trades) {
            EXPECT_TRUE(events.empty());
            // A refused trade must leave the stamp alone; moving it would make the player wait out
            // a fresh delay once the missing condition is met.
            EXPECT_EQ(camp.Battle.LastProcessDataTime, -c.SinceLastTransfer);
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        const AddResourcesEvent& e = events[0];
        ASSERT_EQ(e.ToEnqueue.Length(), 1);
        ASSERT_EQ(e.ToDequeue.Length(), 1);
        EXPECT_EQ(e.ToEnqueue[0], (ResourceValue{1, CurrencyType::Gears}));
        // The payment is written as a negative amount, so one lot of 10 gold appears as -10 here
        // while the gear gained is a positive 1.
        EXPECT_EQ(e.ToDequeue[0], (ResourceValue{-10, CurrencyType::Gold}));
        // The first number is the exchanger's place in the camp, not its description's index: this
        // camp holds only GoldToGears, which is description 1, and the event still says 0.
        EXPECT_EQ(e.Mutation, ResourceMutation(ResourceMutationReason::Exchanger, {0, 0, 0}));
        EXPECT_EQ(camp.Battle.LastProcessDataTime, 0.0f);
    }
}

// With 12 gems held, the batch limit of 5 decides: 7 gems stay and 15 gold arrive. With 3 held,
// the stock decides: none stay and 9 gold arrive.
TEST(ExchangeSystem, OneStepTakesAtMostTheBatchAndNeverMoreThanHeld) {
    const struct {
        int Gems;
        int Taken;
    } cases[] = {{1, 1}, {3, 3}, {5, 5}, {12, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Gems);
        CampFixture camp;
        camp.PlaceExchanger(GemsToGold, Post);
        camp.GiveGems(c.Gems);
        camp.MoveTo({Post.x, 0.0f, Post.y});
        // A stamp one second in the past lets the very first frame trade.
        camp.Battle.LastProcessDataTime = -1.0f;

        camp.Frame([&] { ExchangeSystem().Refresh(camp.State); });

        EXPECT_EQ(camp.Count(CurrencyType::Gems), c.Gems - c.Taken);
        EXPECT_EQ(camp.Count(CurrencyType::Gold), 3 * c.Taken);
        // The bag has to shrink in step with the gem count, so both are compared with the same
        // number.
        EXPECT_EQ(camp.Battle.PlayerBag.Length(), c.Gems - c.Taken);
    }
}

TEST(ExchangeSystem, AStepTakesWholeLotsOnly) {
    // Counting lots rather than units keeps a step from charging more than the player holds once a
    // lot is more than one unit (the loader also keeps such exchangers to one lot a step).
    CampFixture camp;
    const struct {
        int Exchanger;
        int Held;
        int Taken;
    } cases[] = {
        {GemsToGold, 0, 0},  {GemsToGold, 3, 3},   {GemsToGold, 12, 5},
        {GoldToGears, 9, 0}, {GoldToGears, 10, 1}, {GoldToGears, 25, 1},
    };
    for (const auto& c : cases) {
        const auto* exchanger = dynamic_cast<const DefaultResourceExchangerDescription*>(
            camp.Level.Db->ExchangerDb().Find(c.Exchanger));
        // The lookup result is cast down to reach UnitsTaken, and a description of another kind
        // would give null here, so the test stops before using it.
        ASSERT_NE(exchanger, nullptr);
        // The result counts lots, not units of the resource paid: 10 gold gives 1, not 10. With 25
        // gold two lots are affordable, but the limit of one at a time keeps the answer at 1.
        EXPECT_EQ(exchanger->UnitsTaken(c.Held), c.Taken) << "exchanger " << c.Exchanger << ", " << c.Held;
    }
}

TEST(ExchangeSystem, OverlappingCirclesFavourTheFirstExchangerThatCanTrade) {
    const struct {
        int Gems;
        int Gold;
        int Trader;
    } cases[] = {
        {2, 10, 0},  // both could trade: the one placed first does
        {0, 10, 1},  // the first has nothing to take: the second trades
        {0, 9, -1},  // neither can
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trader);
        CampFixture camp;
        camp.PlaceExchanger(GemsToGold, Post);
        camp.PlaceExchanger(GoldToGears, Post + glm::vec2(1.0f, 0.0f));
        camp.GiveGems(c.Gems);
        camp.Count(CurrencyType::Gold) = c.Gold;
        // Halfway between the two posts, 0.5 from each and so well inside both circles of radius
        // 2; only order and stock can decide who trades.
        camp.MoveTo({Post.x + 0.5f, 0.0f, Post.y});
        camp.Battle.LastProcessDataTime = -1.0f;

        ExchangeSystem().Refresh(camp.State);

        const std::vector<AddResourcesEvent> events = Drain<AddResourcesEvent>();
        if (c.Trader < 0) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        // The exchangers were placed in the order 0, 1, so the reported place names the one that
        // traded.
        EXPECT_EQ(events[0].Mutation.Data.x, c.Trader);
    }
}

TEST(ExchangeSystem, AtSixtyFramesASecondEveryThirdFrameTrades) {
    CampFixture camp;
    camp.PlaceExchanger(GemsToGold, Post);
    // Sixty gems would cover a batch of 5 in all twelve frames, so the stock never runs short and
    // the pace alone decides which frames trade.
    camp.GiveGems(60);
    camp.MoveTo({Post.x, 0.0f, Post.y});

    std::vector<int> tradeFrames;
    for (int frame = 1; frame <= 12; ++frame) {
        // The frame applies the trade before it returns, so a changed count marks the frame in
        // which the trade happened.
        const int before = camp.Count(CurrencyType::Gems);
        camp.Frame([&] { ExchangeSystem().Refresh(camp.State); });
        if (camp.Count(CurrencyType::Gems) != before) tradeFrames.push_back(frame);
    }

    // The level started at real time 0, so the first trade waits for the delay too.
    EXPECT_EQ(tradeFrames, (std::vector<int>{3, 6, 9, 12}));
    // Four trades of 5 gems leave 40, and each brings 15 gold.
    EXPECT_EQ(camp.Count(CurrencyType::Gems), 60 - 4 * 5);
    EXPECT_EQ(camp.Count(CurrencyType::Gold), 4 * 15);
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
