/*
 * Tests how queued resource events change the counts and the player's bag, and which events the
 * change sends on. Economy sets up the small part of the battle state involved, its Push queues a
 * change, and UpdateResources applies what is queued; the tests then drain the outgoing channels
 * and compare. The last two tests call the bag helpers directly: RemoveBagElements turns paid
 * items into holes, and FillBagHoles closes them up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/jobs/JobArray.h"
#include "engine/jobs/JobList.h"
#include "game/events/AddResourcesEvent.h"
#include "game/events/PlayerBagFlyEvent.h"
#include "game/events/PlayerBagSwapEvent.h"
#include "game/events/PushPlayerBagEvent.h"
#include "game/events/ResourcesUpdateUIEvent.h"
#include "game/events/SpawnWorldToUIAnimationEvent.h"
#include "game/events/StartBagExchangeAnimationEvent.h"
#include "game/events/SyncPlayerBagHideEvent.h"
#include "game/events/SyncPlayerBagShowEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/battle/BattleState.h"
#include "game/systems/level/LifeCycleSystem.h"

namespace Tessel::Pellow::Systems {
namespace {

using Framework::ChannelBus;
using Framework::ChannelHelper;
constexpr CurrencyType G = CurrencyType::Gems;
// None marks a slot whose item has been taken out and which has not been closed up yet.
constexpr CurrencyType Hole = CurrencyType::None;

// Takes events out until the channel is empty, so a second call returns only what was sent in
// between. The tests use this both to read events and to discard them.
template <class T>
std::vector<T> DrainChannel() {
    std::vector<T> events;
    while (true) {
        auto event = ChannelHelper::Pull(ChannelBus<T>::Channel);
        if (!event.HasValue) return events;
        events.push_back(event.Value);
    }
}

// Both overloads copy into a vector, which can be compared with an expected list in a single
// check.
template <class T>
std::vector<T> Items(const Engine::JobList<T>& list) {
    return {list.begin(), list.end()};
}
template <class T>
std::vector<T> Items(const Engine::JobArray<T>& array) {
    std::vector<T> items;
    for (int i = 0; i < array.Length(); ++i)
        items.push_back(array[i]);
    return items;
}

// The parts of the battle state the economy touches: counts and a bag of 70.
struct Economy {
    BattleState Battle;

    // Starts with as many gems in the bag as the gem count says; the economy is expected to keep
    // the two in step.
    explicit Economy(int gemsInBag = 0) {
        Battle.Resources = Engine::JobArray<int32_t>(4, Engine::Allocator::Persistent);
        Battle.BagCapacity = LifeCycleSystem::InitialBagCapacity;
        Battle.PlayerBag = Engine::JobList<CurrencyType>(Battle.BagCapacity, Engine::Allocator::Persistent);
        for (int i = 0; i < gemsInBag; ++i)
            Battle.PlayerBag.Add(G);
        Count(G) = gemsInBag;
    }
    // The arrays are persistent and are given back here, so an Economy must not be used once its
    // scope has ended.
    ~Economy() { Battle.Dispose(); }

    // Returns a reference into the array, with the currency's numeric value as the index.
    int& Count(CurrencyType type) { return Battle.Resources[static_cast<int>(type)]; }

    // Gains are given as positive amounts and payments as negative ones. This only queues the
    // event; nothing changes until UpdateResources runs.
    static void Push(std::vector<ResourceValue> gains, std::vector<ResourceValue> payments,
                     ResourceMutation mutation = ResourceMutation(ResourceMutationReason::Internal)) {
        Events::AddResourcesEvent event;
        event.ToEnqueue =
            Engine::JobArray<ResourceValue>(static_cast<int>(gains.size()), Engine::Allocator::Temp);
        event.ToDequeue =
            Engine::JobArray<ResourceValue>(static_cast<int>(payments.size()), Engine::Allocator::Temp);
        for (size_t i = 0; i < gains.size(); ++i)
            event.ToEnqueue[static_cast<int>(i)] = gains[i];
        for (size_t i = 0; i < payments.size(); ++i)
            event.ToDequeue[static_cast<int>(i)] = payments[i];
        event.Mutation = mutation;
        ChannelBus<Events::AddResourcesEvent>::Channel += event;
    }
};

// The bag holds 70, so only the free part of a gain is booked, in the count as well as in the bag.
// The push event has to report the amount that was added and not the amount that was asked for.
TEST(LifeCycleSystemResources, GemGainsAreCutToTheFreeSpaceOfTheBag) {
    const struct {
        int InBag, Gain, Added;
        bool ShowEvent;
    } cases[] = {
        {68, 5, 2, false},  // 2 fit, 3 are lost
        {70, 4, 0, false},  // full: nothing added, no push event
        {0, 3, 3, true},    // an empty bag shows up
        {10, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.InBag << " + " << c.Gain);
        Economy economy(c.InBag);
        const ResourceMutation loot(ResourceMutationReason::Loot, {3, c.Gain, 0});
        Economy::Push({{c.Gain, G}}, {}, loot);

        LifeCycleSystem::UpdateResources(economy.Battle);

        EXPECT_EQ(economy.Count(G), c.InBag + c.Added);
        EXPECT_EQ(economy.Battle.PlayerBag.Length(), c.InBag + c.Added);
        const auto pushes = DrainChannel<Events::PushPlayerBagEvent>();
        if (c.Added > 0) {
            ASSERT_EQ(pushes.size(), 1u);
            // StartId is the first new slot, which equals the old length: 68 gems plus 2 fill
            // slots 68 and 69.
            EXPECT_EQ(pushes[0].StartId, c.InBag);
            EXPECT_EQ(pushes[0].Count, c.Added);
            EXPECT_EQ(pushes[0].Currency, G);
            EXPECT_EQ(pushes[0].Mutation, loot);
        } else {
            EXPECT_TRUE(pushes.empty());
        }
        const auto updates = DrainChannel<Events::ResourcesUpdateUIEvent>();
        // The update is sent even if nothing was added, as in the cases with a full bag and with a
        // gain of zero.
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(Items(updates[0].UpdatedTypes), std::vector<CurrencyType>{G});
        // The show event marks the step from an empty bag to a filled one, so adding to a bag that
        // already holds gems does not send it.
        EXPECT_EQ(DrainChannel<Events::SyncPlayerBagShowEvent>().size(), c.ShowEvent ? 1u : 0u);
        EXPECT_TRUE(DrainChannel<Events::SyncPlayerBagHideEvent>().empty());
        // Gems are shown by the bag, never flown to the counter.
        EXPECT_TRUE(DrainChannel<Events::SpawnWorldToUIAnimationEvent>().empty());
    }
}

// Follows an exchange of 3 gems for 6 gold from a bag of 5. The count falls to 2, the gems leave
// from the end of the bag, and the gold sets off later than it would without an animated payment.
TEST(LifeCycleSystemResources, PayingGemsForGoldEmptiesTheNewestGemsAndDelaysTheGoldFlight) {
    Economy economy(5);
    const ResourceMutation exchanger(ResourceMutationReason::Exchanger, {1, 0, 0});
    Economy::Push({{6, CurrencyType::Gold}}, {{-3, G}}, exchanger);

    LifeCycleSystem::UpdateResources(economy.Battle);

    EXPECT_EQ(economy.Count(G), 2);
    EXPECT_EQ(economy.Count(CurrencyType::Gold), 6);
    EXPECT_EQ(Items(economy.Battle.PlayerBag), (std::vector<CurrencyType>{G, G}));

    const auto exchanges = DrainChannel<Events::StartBagExchangeAnimationEvent>();
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].Currency, G);
    EXPECT_EQ(exchanges[0].Mutation, exchanger);
    const auto flights = DrainChannel<Events::PlayerBagFlyEvent>();
    ASSERT_EQ(flights.size(), 1u);
    // These are slot numbers, newest first: of slots 0 to 4, the payment takes 4, 3 and 2.
    EXPECT_EQ(Items(flights[0].FlyingQueue), (std::vector<int32_t>{4, 3, 2}));
    EXPECT_EQ(flights[0].Mutation, exchanger);
    // The holes ran to the end of the bag: it is only shortened.
    EXPECT_TRUE(DrainChannel<Events::PlayerBagSwapEvent>().empty());

    const auto toUI = DrainChannel<Events::SpawnWorldToUIAnimationEvent>();
    ASSERT_EQ(toUI.size(), 1u);
    EXPECT_EQ(toUI[0].Currency, CurrencyType::Gold);
    // The gold waits because the gem payment is animated; in the next test, where nothing animated
    // is paid, the delay is 0.
    EXPECT_FLOAT_EQ(toUI[0].Delay, 0.55f);
    EXPECT_EQ(toUI[0].Mutation, exchanger);
    const auto updates = DrainChannel<Events::ResourcesUpdateUIEvent>();
    ASSERT_EQ(updates.size(), 1u);
    // Paid currencies are listed before gained ones.
    EXPECT_EQ(Items(updates[0].UpdatedTypes), (std::vector<CurrencyType>{G, CurrencyType::Gold}));
    EXPECT_TRUE(DrainChannel<Events::PushPlayerBagEvent>().empty());
    EXPECT_TRUE(DrainChannel<Events::SyncPlayerBagHideEvent>().empty());
}

TEST(LifeCycleSystemResources, GainsWithoutAnAnimatedPaymentFlyAtOnceAndTouchNoBag) {
    Economy economy(2);
    // A key payment is not animated, so it does not hold the gold back.
    Economy::Push({{10, CurrencyType::Gold}, {1, CurrencyType::Keys}}, {{-1, CurrencyType::Keys}});

    LifeCycleSystem::UpdateResources(economy.Battle);

    EXPECT_EQ(economy.Count(CurrencyType::Gold), 10);
    // One key is paid and one gained, so the count ends at 0, yet the gained key still gets its
    // own flight below.
    EXPECT_EQ(economy.Count(CurrencyType::Keys), 0);
    const auto toUI = DrainChannel<Events::SpawnWorldToUIAnimationEvent>();
    ASSERT_EQ(toUI.size(), 2u);
    EXPECT_EQ(toUI[0].Currency, CurrencyType::Gold);
    EXPECT_EQ(toUI[1].Currency, CurrencyType::Keys);
    EXPECT_EQ(toUI[0].Delay, 0.0f);
    EXPECT_EQ(toUI[1].Delay, 0.0f);
    EXPECT_TRUE(DrainChannel<Events::PlayerBagFlyEvent>().empty());
    EXPECT_TRUE(DrainChannel<Events::PushPlayerBagEvent>().empty());
    EXPECT_EQ(Items(economy.Battle.PlayerBag), (std::vector<CurrencyType>{G, G}));
    // Counts are not clamped: the producers decide what may be paid.
    Economy::Push({}, {{-4, CurrencyType::Gears}});
    LifeCycleSystem::UpdateResources(economy.Battle);
    EXPECT_EQ(economy.Count(CurrencyType::Gears), -4);
}

TEST(LifeCycleSystemResources, EventsOfOneFrameApplyInPushOrderEachWithItsOwnUpdate) {
    Economy economy(1);
    // The first empties the bag and the second refills it: the bag ends non-empty, so neither the
    // hide nor the show event is due.
    Economy::Push({{5, CurrencyType::Gold}}, {{-1, G}});
    // The first event takes gems from 1 to 0 and gold from 0 to 5; the second takes gold back to 0
    // and gems to 2. In the other order, the second event's gems would join the one already in the
    // bag.
    Economy::Push({{2, G}}, {{-5, CurrencyType::Gold}});

    LifeCycleSystem::UpdateResources(economy.Battle);

    EXPECT_EQ(economy.Count(CurrencyType::Gold), 0);
    EXPECT_EQ(economy.Count(G), 2);
    const auto updates = DrainChannel<Events::ResourcesUpdateUIEvent>();
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(Items(updates[0].UpdatedTypes), (std::vector<CurrencyType>{G, CurrencyType::Gold}));
    EXPECT_EQ(Items(updates[1].UpdatedTypes), (std::vector<CurrencyType>{CurrencyType::Gold, G}));
    const auto pushes = DrainChannel<Events::PushPlayerBagEvent>();
    ASSERT_EQ(pushes.size(), 1u);
    // The first event had already emptied the bag when the second was applied, so the new gems
    // start at slot 0.
    EXPECT_EQ(pushes[0].StartId, 0);
    EXPECT_TRUE(DrainChannel<Events::SyncPlayerBagShowEvent>().empty());
    EXPECT_TRUE(DrainChannel<Events::SyncPlayerBagHideEvent>().empty());

    // Paying the last gem hides the bag; nothing queued emits nothing at all.
    Economy::Push({}, {{-2, G}});
    LifeCycleSystem::UpdateResources(economy.Battle);
    EXPECT_EQ(DrainChannel<Events::SyncPlayerBagHideEvent>().size(), 1u);
    // Discards the update of the payment, so that the checks below see only what a call with
    // nothing queued sends.
    DrainChannel<Events::ResourcesUpdateUIEvent>();
    LifeCycleSystem::UpdateResources(economy.Battle);
    EXPECT_TRUE(DrainChannel<Events::ResourcesUpdateUIEvent>().empty());
    EXPECT_TRUE(DrainChannel<Events::SyncPlayerBagHideEvent>().empty());
}

// Calls the removal step alone. It overwrites items with holes and leaves the length of the bag as
// it was; closing the holes is left to FillBagHoles.
TEST(LifeCycleSystemResources, RemoveBagElementsTakesTheNewestMatchesUpToTheAmount) {
    const struct {
        std::vector<CurrencyType> Bag;
        int Amount;
        // Slot numbers in the order of removal, from the end of the bag: taking 2 from 3 gems
        // gives 2, then 1.
        std::vector<int32_t> Queue;
        std::vector<CurrencyType> After;
    } cases[] = {
        {{G, G, G}, 2, {2, 1}, {G, Hole, Hole}},
        {{G, G}, 5, {1, 0}, {Hole, Hole}},  // fewer gems than the payment: all go
        {{}, 3, {}, {}},                    // nothing to take still announces the (empty) flight
    };
    for (const auto& c : cases) {
        Engine::JobList<CurrencyType> bag(8, Engine::Allocator::Persistent);
        for (CurrencyType item : c.Bag)
            bag.Add(item);
        const ResourceMutation mutation(ResourceMutationReason::Exchanger, {2, 0, 0});

        LifeCycleSystem::RemoveBagElements(bag, G, mutation, c.Amount);

        EXPECT_EQ(Items(bag), c.After);
        const auto flights = DrainChannel<Events::PlayerBagFlyEvent>();
        // One flight is sent per call, even if its queue is empty.
        ASSERT_EQ(flights.size(), 1u);
        EXPECT_EQ(Items(flights[0].FlyingQueue), c.Queue);
        EXPECT_EQ(flights[0].Mutation, mutation);
        bag.Dispose();
    }
}

// Closing the holes must keep the remaining items in their order and shorten the bag to match. The
// move list tells a listener how to repeat the same shift on its own copy.
TEST(LifeCycleSystemResources, FillBagHolesKeepsTheOrderAndReportsEveryMove) {
    constexpr CurrencyType G1 = CurrencyType::Gold, G2 = CurrencyType::Gears, G3 = CurrencyType::Keys;
    const struct {
        std::vector<CurrencyType> Bag;
        std::vector<CurrencyType> After;
        // Each pair is {from, to}. In the first case items 3, 4 and 5 shift to 1, 2 and 3. The
        // hole at 6 is listed as {6, 4}, and since a hole does not use up its target, the item at
        // 7 goes to 4 as well. The pairs must be applied in order, so that the last one for a
        // target wins.
        std::vector<glm::ivec2> Moves;
    } cases[] = {
        // Distinct kinds stand in for distinct gems, so the order can be checked.
        {{G, Hole, Hole, G1, G2, G3, Hole, G}, {G, G1, G2, G3, G}, {{3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 4}}},
        {{Hole, G1}, {G1}, {{1, 0}}},
        {{G, G1, Hole, Hole}, {G, G1}, {}},
        {{Hole, Hole}, {}, {}},
        {{G, G1}, {G, G1}, {}},
    };
    for (const auto& c : cases) {
        Engine::JobList<CurrencyType> bag(10, Engine::Allocator::Persistent);
        for (CurrencyType item : c.Bag)
            bag.Add(item);

        LifeCycleSystem::FillBagHoles(bag);

        EXPECT_EQ(Items(bag), c.After);
        const auto swaps = DrainChannel<Events::PlayerBagSwapEvent>();
        // Holes that run to the end of the bag only shorten it, so nothing moves and no event is
        // sent; a bag made up of holes alone behaves the same way.
        if (c.Moves.empty()) {
            EXPECT_TRUE(swaps.empty());
        } else {
            ASSERT_EQ(swaps.size(), 1u);
            EXPECT_EQ(Items(swaps[0].SwapChain), c.Moves);
            // The event's BagCapacity carries the new length, 5 in the first case, and not the 10
            // slots the list was created with.
            EXPECT_EQ(swaps[0].BagCapacity, static_cast<int>(c.After.size()));
        }
        bag.Dispose();
    }
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
