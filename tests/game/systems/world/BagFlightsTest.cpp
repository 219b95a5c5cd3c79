/*
 * Runs the bag flight steps and the turn-to-target request against a camp with real views. A test
 * puts an event on a static channel and calls the handler that reads it; the flight tests then
 * advance game time and call the matching process step. Expected points come from the same views
 * the handlers use, and results are read back from the lists in LevelViewState, from the
 * transforms and from the pools. Handlers must run before their process steps, since they fill the
 * item and data lists that those steps walk in parallel.
 */
#include "game/systems/world/BagFlights.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "core/pools/PoolFactory.h"
#include "engine/base/Time.h"
#include "game/db/ExchangerDb.h"
#include "game/db/SleepPlaceDb.h"
#include "game/db/UIDb.h"
#include "game/events/ForceViewAtPointEvent.h"
#include "game/events/PlayerBagFlyEvent.h"
#include "game/events/StartBagExchangeAnimationEvent.h"
#include "game/events/SyncPlayerRotationWithProcessEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/battle/BattleSystem.h"
#include "game/systems/pools/PoolKeys.h"
#include "game/systems/pools/PooledTransforms.h"
#include "game/systems/world/WorldSyncSystem.h"
#include "game/view/ExchangerView.h"
#include "game/view/LevelEndTeleportView.h"
#include "game/view/SleepPointView.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Framework::ChannelBus;
using Testing::CampFixture;

// Looks through the static stack of the pool chosen by TKey and compares addresses, so it tells
// whether this very object was returned. The stack itself is left as it was.
template <class TKey>
bool Pooled(const Engine::Transform* item) {
    const auto& stack = Corvane::Core::PoolFactory::Pool<TKey, Engine::Ref<Engine::Transform>>::Stack;
    return std::any_of(stack.begin(), stack.end(),
                       [&](const Engine::Ref<Engine::Transform>& ref) { return ref.Get() == item; });
}

// The arc every exchange flight follows, written out: the straight line raised by 24.75 f (1 - f).
glm::vec3 ExchangeArc(glm::vec3 from, glm::vec3 to, float f) {
    // The added height is zero at f = 0 and f = 1, so both ends stay exact; halfway it is 24.75 *
    // 0.5 * 0.5 = 6.1875 above the middle of the straight line.
    return from + (to - from) * f + glm::vec3(0.0f, 24.75f * f * (1.0f - f), 0.0f);
}

// Game time moves at most MaxDeltaTime per frame, so a longer wait is several frames.
void Wait(float seconds) {
    // A wait of 0.12 becomes steps of 0.05, 0.05 and 0.02. Passing the whole wait to one Advance
    // would lose the part above the cap, and zero or less leaves the clock alone.
    while (seconds > 0.0f) {
        const float step = std::min(seconds, 0.05f);
        Engine::Time::Advance(step);
        seconds -= step;
    }
}

// Compares by distance, so the tolerance covers all three axes together. A NaN coordinate fails
// too, because no comparison with NaN is true. The check is not fatal: the calling test runs on.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance, const char* what) {
    EXPECT_LT(glm::length(actual - expected), tolerance)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of (" << expected.x
        << ", " << expected.y << ", " << expected.z << ")";
}

// View is a reference into the fixture's State. The base is built before this member, so State
// already exists when the reference is bound.
struct FlightCamp : CampFixture {
    LevelViewState& View = State.LevelViewState;

    // A gem object in the bag view, as a finished fill leaves it.
    Engine::Transform* BagGem() const {
        // Leaves the gem active, on the bag's list and parented to the player, but adds no flight.
        // A test that wants the gem still on its way must fill the BagAnimation lists itself.
        Engine::Transform* gem = TakeFromPool<FlyingBaseGemRoot>();
        gem->GetGameObject().SetActive(true);
        PlayerView->PushBagItem(gem);
        gem->SetParent(&PlayerView->GetTransform());
        return gem;
    }
    template <class T>
    T& Spawn(const TemplateRef<T>& model, glm::vec3 position) {
        // The component is dereferenced straight away, so the template has to carry a T. The
        // reference stays good only as long as the spawned object lives in the scene.
        T& view = *Level.Scene.Instantiate(*model.Template()).template GetComponent<T>();
        view.GetTransform().SetPosition(position);
        return view;
    }
    static Events::PlayerBagFlyEvent Removal(int count) {
        // Carries the slots 0 to count - 1, so Removal(2) names slots 0 and 1. The list is in Temp
        // memory, which is why the event has to be processed soon after it is pushed.
        Engine::JobList<int32_t> slots(count, Engine::Allocator::Temp, "FlyingQueue");
        for (int i = 0; i < count; ++i)
            slots.Add(i);
        return Events::PlayerBagFlyEvent{slots,
                                         ResourceMutation(ResourceMutationReason::Exchanger, {0, 0, 0})};
    }
};

TEST(BagFlights, RemovalsTakeTheirGemsOutOfTheBagAtOnceEndTheirFlightsAndPoolThem) {
    FlightCamp camp;
    std::vector<Engine::Transform*> gems;
    for (int i = 0; i < 4; ++i) {
        gems.push_back(camp.BagGem());
        // Every gem still on its way into the bag, each with its own start time.
        camp.View.BagAnimationItems.Add(gems.back());
        // Start times 10, 11, 12 and 13 act as labels: after the removals they show whether an
        // entry in the data list still belongs to the object at the same index.
        camp.View.BagAnimationData.Add(FlyingItemData{glm::vec3(0.0f), 10.0f + i, glm::vec3(0.0f), 0.0f});
    }

    // Two removals in one frame: both are taken now, while their slot lists are alive.
    ChannelBus<Events::PlayerBagFlyEvent>::Channel += FlightCamp::Removal(2);
    // Both events name slot 0, yet the bag must lose 2 + 1 = 3 of its 4 gems: the second removal
    // applies to what the first one left.
    ChannelBus<Events::PlayerBagFlyEvent>::Channel += FlightCamp::Removal(1);
    BagFlights::ProcessFlyingBagItems(camp.State);

    ASSERT_EQ(camp.PlayerView->Bag().Length(), 1);
    const Engine::Transform* kept = camp.PlayerView->Bag()[0];
    for (Engine::Transform* gem : gems) {
        if (gem == kept) continue;
        EXPECT_FALSE(gem->GetGameObject().ActiveSelf());
        EXPECT_EQ(gem->Parent(), nullptr);
        EXPECT_TRUE(Pooled<FlyingBaseGemRoot>(gem));
    }
    // The kept gem's flight goes on, with its own data.
    ASSERT_EQ(camp.View.BagAnimationItems.Length(), 1);
    ASSERT_EQ(camp.View.BagAnimationData.Length(), 1);
    EXPECT_EQ(camp.View.BagAnimationItems[0], kept);
    const auto index = std::find(gems.begin(), gems.end(), kept) - gems.begin();
    // Fails if an item and its data were removed at different indices. If the third gem is the one
    // kept, for example, index is 2 and its start time has to be 12.
    EXPECT_EQ(camp.View.BagAnimationData[0].StartTime, 10.0f + static_cast<float>(index));

    // More removed than the bag view holds: it empties, and nothing else happens.
    ChannelBus<Events::PlayerBagFlyEvent>::Channel += FlightCamp::Removal(5);
    BagFlights::ProcessFlyingBagItems(camp.State);
    EXPECT_EQ(camp.PlayerView->Bag().Length(), 0);
    EXPECT_EQ(camp.View.BagAnimationItems.Length(), 0);
    EXPECT_TRUE(Pooled<FlyingBaseGemRoot>(kept));
}

TEST(BagFlights, PaidGemsAndCoinsArcFromTheBagToTheExchangerAndArePooledOnArrival) {
    FlightCamp camp;
    camp.BagGem();
    Engine::Transform* last = camp.BagGem();
    // Sets a known place for the gem added last, since the gem flight is expected to start exactly
    // there.
    last->SetPosition({1.0f, 2.5f, -0.5f});
    const auto& exchanger = *camp.Level.Db->ExchangerDb().Find(0);
    View::ExchangerView& view = camp.Spawn(exchanger.ExchangerView(), {8.0f, 0.0f, 12.0f});
    camp.View.ExchangerViews.push_back(Engine::Ref<View::ExchangerView>(view));
    const glm::vec3 to = view.GetTransform().Position() + view.LocalItemSpawnOffset();
    const glm::vec3 aboveBag =
        camp.PlayerView->GetTransform().TransformPoint(camp.PlayerView->BagItemPosition(0)) +
        glm::vec3(0.0f, 1.2f, 0.0f);

    // Flights is a reference, so the checks see the lists change as the steps run. From is a copy
    // taken before any launch, so it stays the start point while objects move.
    struct Case {
        CurrencyType Currency;
        BagExchangeAnimationState& Flights;
        glm::vec3 From;
        bool (*InPool)(const Engine::Transform*);
    };
    const Case cases[] = {
        {CurrencyType::Gems, camp.View.BagExchangeGems, last->Position(), &Pooled<FlyingBaseGemRoot>},
        {CurrencyType::Gold, camp.View.BagExchangeMoney, aboveBag, &Pooled<FlyingCoinRoot>},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.Currency));
        // A purchase has no place in the world: nothing flies.
        ChannelBus<Events::StartBagExchangeAnimationEvent>::Channel += Events::StartBagExchangeAnimationEvent{
            test.Currency, ResourceMutation(ResourceMutationReason::Internal)};
        BagFlights::HandleBagExchangeAnimation(camp.State);
        EXPECT_EQ(test.Flights.Transforms.Length(), 0);

        ChannelBus<Events::StartBagExchangeAnimationEvent>::Channel += Events::StartBagExchangeAnimationEvent{
            test.Currency, ResourceMutation(ResourceMutationReason::Exchanger, {0, 1, 0})};
        BagFlights::HandleBagExchangeAnimation(camp.State);
        ASSERT_EQ(test.Flights.Transforms.Length(), 1);
        Engine::Transform* item = test.Flights.Transforms[0];
        EXPECT_TRUE(item->GetGameObject().ActiveSelf());
        EXPECT_EQ(item->Position(), test.From);

        // Each pass waits one more quarter of the flight, so f is the total share flown, not the
        // step. The small tolerance absorbs rounding from adding up many short clock steps.
        for (const float f : {0.25f, 0.5f, 0.75f}) {
            Wait(BagFlights::ExchangeFlyDuration * 0.25f);
            BagFlights::ProcessBagExchangeItems(camp.State);
            ExpectNear(item->Position(), ExchangeArc(test.From, to, f), 2e-3f, "in flight");
        }
        // The extra 0.0001 s puts the clock past the end even if the earlier steps added up to
        // slightly less than the full duration.
        Wait(BagFlights::ExchangeFlyDuration * 0.25f + 1e-4f);
        BagFlights::ProcessBagExchangeItems(camp.State);
        EXPECT_EQ(test.Flights.Transforms.Length(), 0);
        EXPECT_EQ(test.Flights.Data.Length(), 0);
        EXPECT_FALSE(item->GetGameObject().ActiveSelf());
        EXPECT_TRUE(test.InPool(item));
    }
}

TEST(BagFlights, AKeyGrowsAsTheSquareOfItsFlightAndLandsExactlyInItsSlotAtFullSize) {
    FlightCamp camp;
    View::LevelEndTeleportView& teleport =
        camp.Spawn(camp.Level.Db->UIDb().TeleportView(), {3.0f, 0.0f, 40.0f});
    teleport.Init();
    camp.View.TeleportView = Engine::Ref<View::LevelEndTeleportView>(teleport);
    const glm::vec3 full = camp.Level.Db->UIDb().LevelEndKeyGems().Get()->LocalScale();
    // The scale tolerance below is a fraction of full.x, so a zero here would leave no margin and
    // no growth to measure.
    ASSERT_GT(full.x, 0.0f);
    // Slot 2 is the same number as the first value in the mutation pushed below; the key has to
    // end up at this position and rotation.
    const auto [slot, slotRotation] = teleport.GeneratePositionAndRotation(2);
    const glm::vec3 from =
        camp.PlayerView->GetTransform().TransformPoint(camp.PlayerView->BagItemPosition(0)) +
        glm::vec3(0.0f, 1.2f, 0.0f);

    ChannelBus<Events::StartBagExchangeAnimationEvent>::Channel += Events::StartBagExchangeAnimationEvent{
        CurrencyType::Keys, ResourceMutation(ResourceMutationReason::Key, {2, 0, 0})};
    BagFlights::HandleBagExchangeAnimation(camp.State);
    ASSERT_EQ(camp.View.LevelEndKeys.Length(), 1);
    Engine::Transform* key = camp.View.LevelEndKeys[0];
    EXPECT_EQ(key->Position(), from);
    EXPECT_EQ(key->LocalScale(), glm::vec3(0.0f));

    for (const float a : {0.25f, 0.5f, 0.75f}) {
        Wait(BagFlights::KeyFlyDuration * 0.25f);
        BagFlights::ProcessLevelEndKeyAnimations(camp.State);
        SCOPED_TRACE(a);
        // Scale follows the square while position follows the plain share: halfway along the arc
        // the key has a quarter of its full size, and at 0.75 it has 0.5625 of it.
        ExpectNear(key->LocalScale(), full * (a * a), 2e-3f * full.x, "scale");
        ExpectNear(key->Position(), ExchangeArc(from, slot, a), 2e-3f, "position");
    }
    Wait(BagFlights::KeyFlyDuration * 0.25f + 1e-4f);
    BagFlights::ProcessLevelEndKeyAnimations(camp.State);
    EXPECT_EQ(camp.View.LevelEndKeys.Length(), 0);
    EXPECT_EQ(camp.View.LevelEndKeysAnimationData.Length(), 0);
    // These comparisons are exact, so landing has to write the slot's position, rotation and full
    // scale themselves; a last interpolated step would be off by rounding.
    EXPECT_EQ(key->Position(), slot);
    EXPECT_EQ(key->Rotation(), slotRotation);
    EXPECT_EQ(key->LocalScale(), full);
    // A landed key is not pooled like coins and gems: the teleport view holds the same object from
    // now on.
    ASSERT_EQ(teleport.HoldedKeys().Length(), 1);
    EXPECT_EQ(teleport.HoldedKeys()[0], key);
}

// A process that starts turns the figure to face its target: the world sync asks for the direction
// from the player to the target, and the battle step turns the player toward it.
TEST(BagFlights, TheTurnToTargetRequestFacesThePlayerTowardThatProcesssTarget) {
    FlightCamp camp;
    camp.MoveTo({2.0f, 0.0f, 3.0f});
    // Copies the moved player to its view first, because the expected directions are measured from
    // the view's position.
    WorldSyncSystem::SyncPlayer(camp.State);
    const glm::vec3 player = camp.PlayerView->GetTransform().Position();

    View::SleepPointView& sleep =
        camp.Spawn(camp.Level.Db->SleepPlaceDb().Find(0)->View(), {-6.0f, 0.0f, 11.0f});
    camp.View.SleepPointViews.push_back(Engine::Ref<View::SleepPointView>(sleep));
    const auto& exchanger = *camp.Level.Db->ExchangerDb().Find(0);
    View::ExchangerView& other = camp.Spawn(exchanger.ExchangerView(), {30.0f, 0.0f, 3.0f});
    View::ExchangerView& target = camp.Spawn(exchanger.ExchangerView(), {9.0f, 0.0f, -4.0f});
    camp.View.ExchangerViews.push_back(Engine::Ref<View::ExchangerView>(other));
    // Pushed second, so this view has index 1, the Id used by the Exchange case. The other view at
    // index 0 would give a different direction.
    camp.View.ExchangerViews.push_back(Engine::Ref<View::ExchangerView>(target));
    Engine::GameObject& heapRoot = camp.Level.Scene.CreateGameObject("Heap");
    Engine::TransformBatch heap(2);
    for (const glm::vec3 p : {glm::vec3(0.0f, 0.0f, 20.0f), glm::vec3(-4.0f, 0.0f, -1.0f)}) {
        Engine::GameObject& gem = camp.Level.Scene.CreateGameObject("Gem", &heapRoot.GetTransform());
        gem.GetTransform().SetPosition(p);
        heap.Add(&gem.GetTransform());
    }
    camp.View.LootPointsHolder.push_back(std::move(heap));

    struct Case {
        ProcessType Type;
        int Id;
        glm::vec2 Direction;  // world (x, z) from the player
    };
    // With the player at x = 2, z = 3 the offsets are (-8, 8) for the sleep place, (7, -7) for the
    // exchanger and (-6, -4) for the loot.
    const Case cases[] = {
        {ProcessType::SleepPreparation, 0, {-6.0f - player.x, 11.0f - player.z}},
        {ProcessType::Exchange, 1, {9.0f - player.x, -4.0f - player.z}},
        {ProcessType::LootCollect, 0, {-4.0f - player.x, -1.0f - player.z}},  // the heap's last gem
        {static_cast<ProcessType>(9), 0, {0.0f, 1.0f}},  // no such process: straight ahead
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.Type));
        ChannelBus<Events::SyncPlayerRotationWithProcessEvent>::Channel +=
            Events::SyncPlayerRotationWithProcessEvent{test.Type, test.Id, {0, 0}};
        WorldSyncSystem::HandleRotationRequest(camp.State);
        const auto request =
            Framework::ChannelHelper::Pull(ChannelBus<Events::ForceViewAtPointEvent>::Channel);
        ASSERT_TRUE(request.HasValue);
        EXPECT_NEAR(request.Value.Point.x, test.Direction.x, 1e-4f);
        EXPECT_NEAR(request.Value.Point.y, test.Direction.y, 1e-4f);

        // Pull took the request off the channel to look at it, so it is put back for the battle
        // step to consume.
        ChannelBus<Events::ForceViewAtPointEvent>::Channel += request.Value;
        BattleSystem::HandleForcePlayerRotationEvent(camp.Battle);
        const glm::vec3 facing = camp.ThePlayer().RawRotation * glm::vec3(0.0f, 0.0f, 1.0f);
        // The request's second number is world z, and its length is not one. The offset (7, -7)
        // becomes a facing of about (0.707, 0, -0.707).
        const glm::vec3 expected = glm::normalize(glm::vec3(test.Direction.x, 0.0f, test.Direction.y));
        ExpectNear(facing, expected, 1e-4f, "facing");
    }
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
