/*
 * Checks how gained coins, gears and keys fly from the world to their HUD counters, first as
 * single formulas and steps, then as whole gains run frame by frame. A gain enters through the
 * AddResourcesEvent channel; UpdateResources turns it into a flight request, and the flight system
 * queues it, starts it when its time has come, moves the objects in a job and hands arrivals to a
 * pool with a bounce event. The job writes to lists and transforms kept in LevelViewState, so it
 * must be completed before a test reads them. Channels, pools and the clock are static, which is
 * why times and pool counts are compared with values read during the test.
 */
#include "game/systems/world/ResourceToUIAnimationSystem.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/pools/PoolFactory.h"
#include "engine/base/Time.h"
#include "engine/jobs/JobArray.h"
#include "game/db/UIDb.h"
#include "game/events/AddResourcesEvent.h"
#include "game/events/SpawnWorldToUIAnimationEvent.h"
#include "game/events/UIPlayBounceResourceEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/keys/KeyCollectSystem.h"
#include "game/systems/level/LifeCycleSystem.h"
#include "game/systems/pools/PoolKeys.h"
#include "game/systems/world/MoneyToUIAnimationSystemHelper.h"
#include "game/systems/world/WorldSyncSystem.h"
#include "game/view/ExchangerView.h"
#include "tests/game/systems/level/LoadedLevel.h"

namespace Tessel::Pellow::Systems {
namespace {

using Framework::ChannelBus;
using Testing::Drain;
using Testing::LoadedLevel;
using Helper = MoneyToUIAnimationSystemHelper;
// The key type alone selects the pool: two keys give two separate static stacks, although both
// hold transforms.
template <class TKey>
using TransformPool = Corvane::Core::PoolFactory::Pool<TKey, Engine::Ref<Engine::Transform>>;

constexpr float FrameTime = 1.0f / 60.0f;

// Leaves out the height, so it can measure the ring of a spray whose objects also start at
// different heights. From (0, 0, 0) to (3, 9, 4) it gives 5.
float HorizontalDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// Level 0 as its first frame built it (camp, exchanger views, key gems lying in the field), then in
// play, with the counters where the HUD puts them: gold top left, gears next to it, keys top right.
struct AnimationCamp : LoadedLevel {
    // Both references point into the state owned by the base, which is built before them and
    // destroyed after them.
    GlobalState& Game = *State;
    LevelViewState& ViewState = State->LevelViewState;
    ResourceToUIAnimationSystem Flights;

    AnimationCamp() {
        LifeCycleSystem().Refresh(Game);
        // Flights stand still outside play, as the pause test below shows, so the phase is set
        // here before a test runs its own frames.
        Game.Phase = GamePhase::BattleProgress;
        // The index is the CurrencyType as a number, the same as in Counter. Index 2 is left out
        // because nothing in these tests flies to it.
        ViewState.CurrencyUICoords[0] = {-0.8f, 0.9f, 0.95f};
        ViewState.CurrencyUICoords[1] = {-0.4f, 0.9f, 0.95f};
        ViewState.CurrencyUICoords[3] = {0.8f, 0.9f, 0.95f};
    }
    // Waits for a job that may still be running. This body runs before the members and the base
    // are destroyed, so the job cannot touch transforms that are already gone.
    ~AnimationCamp() { ViewState.WorldToTranslationUIJob.Complete(); }

    // Turns the stored screen point into a world point with the camera's current matrices. The
    // result fits that camera pose only, so ask again after the camera moves.
    glm::vec3 Counter(CurrencyType currency) const {
        glm::vec3 point{0.0f};
        Helper::ScreenToWorldPosition(ViewState.CurrencyUICoords[static_cast<int>(currency)],
                                      Camera->WorldToCameraMatrix(), Camera->ProjectionMatrix(), point);
        return point;
    }
    // One frame in the order of the loop: the resource events of the frame, then the flights; the job is
    // waited for so the test can look at the objects.
    void Frame() {
        // The clock moves first, so both steps see the same new time. Resources come before
        // flights so that a gain without delay is requested, queued and launched within one call.
        Engine::Time::Advance(FrameTime);
        LifeCycleSystem::UpdateResources(Game);
        Flights.Refresh(Game);
        ViewState.WorldToTranslationUIJob.Complete();
    }
    // Takes gemsPaid as a positive number and books it as a negative payment: Gain(Gold, 3, trade,
    // 1) sends a gain of 3 gold and a payment of -1 gems. With zero the payment array is empty.
    // The arrays are in Temp memory, so run a frame soon after.
    static void Gain(CurrencyType currency, int amount, ResourceMutation mutation, int gemsPaid = 0) {
        Engine::JobArray<ResourceValue> gains(1, Engine::Allocator::Temp);
        gains[0] = {amount, currency};
        Engine::JobArray<ResourceValue> payments(gemsPaid > 0 ? 1 : 0, Engine::Allocator::Temp);
        if (gemsPaid > 0) payments[0] = {-gemsPaid, CurrencyType::Gems};
        ChannelBus<Events::AddResourcesEvent>::Channel +=
            Events::AddResourcesEvent{gains, payments, mutation};
    }
};

TEST(MoneyToUIAnimationSystemHelper, TheSidewaysPushIsATriangleWaveOverThePhase) {
    // NaN and infinity have no place on the wave. Both must give -1, the value at phase zero, so
    // that no broken number reaches a position.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The wave has period one: it rises as 4t - 1 up to t = 0.5 and falls as 3 - 4t after that. So
    // 1.5 gives the same as 0.5, and -0.25 the same as 0.75.
    const struct {
        float Lifetime, Expected;
    } cases[] = {{0.0f, -1.0f}, {0.25f, 0.0f},  {0.5f, 1.0f}, {0.75f, 0.0f}, {1.0f, -1.0f},
                 {1.5f, 1.0f},  {-0.25f, 0.0f}, {nan, -1.0f}, {inf, -1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Helper::ConvertTangentLifetimeToVelocity(c.Lifetime), c.Expected) << c.Lifetime;
}

TEST(MoneyToUIAnimationSystemHelper, ScreenPointsGoBackToTheWorldPointsThatProjectOntoThem) {
    // The inverse of the camera's pose puts points in front of it on positive z. The scale by -1
    // flips that axis, because the right-handed projection below expects them on negative z.
    const glm::mat4 view =
        glm::scale(glm::mat4(1.0f), {1.0f, 1.0f, -1.0f}) *
        glm::inverse(glm::translate(glm::mat4(1.0f), {0.0f, 14.0f, -12.0f}) *
                     glm::mat4_cast(glm::angleAxis(glm::radians(50.0f), glm::vec3(1.0f, 0.0f, 0.0f))));
    const glm::mat4 projection = glm::perspectiveRH_NO(glm::radians(60.0f), 9.0f / 16.0f, 0.3f, 200.0f);
    for (const glm::vec3 world :
         {glm::vec3(0.0f), glm::vec3(3.0f, 1.0f, 5.0f), glm::vec3(-6.0f, 0.0f, 20.0f)}) {
        // Dividing by w gives the screen point with its depth. The helper has to undo that
        // division as well as both matrices to get back to the start.
        const glm::vec4 clip = projection * view * glm::vec4(world, 1.0f);
        glm::vec3 back{0.0f};
        Helper::ScreenToWorldPosition(glm::vec3(clip) / clip.w, view, projection, back);
        EXPECT_NEAR(glm::distance(back, world), 0.0f, 1e-3f);
    }
}

// One step of a flying object toward the origin at 0.5 a frame, pushed along z at 2 units a second.
TEST(ResourceToUIAnimationSystem,
     AFlyingObjectHomesInIsPushedOnlyFarAwayShrinksAtTheEndAndNeverPassesItsCounter) {
    // In the first case x goes from 5 to 4.5 by the homing step, and z gets -1 * 2 * 0.1 = -0.2
    // from the push. Lifetime 0.4 gives 0.6 on the wave, smoothed to 3 * 0.36 - 2 * 0.216 = 0.648,
    // and so 0.1296.
    const struct {
        const char* Name;
        float StartX, Lifetime;
        glm::vec3 Expected;
        float Scale;
        uint16_t Dead;
    } cases[] = {
        // Still negative: the push is -1 at full strength.
        {"far, phase not started", 5.0f, -0.5f, {4.5f, 0.0f, -0.2f}, 1.5f, 0},
        {"far, phase at its peak", 5.0f, 0.5f, {4.5f, 0.0f, 0.2f}, 1.5f, 0},
        {"far, phase crossing zero", 5.0f, 0.25f, {4.5f, 0.0f, 0.0f}, 1.5f, 0},
        // s = 0.6: smooth step 0.648.
        {"far, phase part way", 5.0f, 0.4f, {4.5f, 0.0f, 0.1296f}, 1.5f, 0},
        {"inside 2.75: no push", 2.7f, -0.5f, {2.2f, 0.0f, 0.0f}, 1.5f, 0},
        {"shrinking starts at 1.75", 1.5f, -0.5f, {1.0f, 0.0f, 0.0f}, 1.5f, 0},
        {"half size, lands on the edge", 1.0f, -0.5f, {0.5f, 0.0f, 0.0f}, 0.75f, 1},
        {"closer than a step: stops on the counter", 0.3f, -0.5f, {0.0f, 0.0f, 0.0f}, 0.0f, 1},
    };
    Engine::Scene scene;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine::Transform& coin = scene.CreateGameObject("Coin").GetTransform();
        coin.SetPosition({c.StartX, 0.0f, 0.0f});
        // The job works on the same entries as this list, so its writes to Lifetime and MarkDead
        // can be read here after Execute. Persistent memory has to be disposed by hand at the end
        // of each case.
        Engine::JobList<FlyingCurrencyData> data(1, Engine::Allocator::Persistent);
        data.Add(FlyingCurrencyData({0.0f, 0.0f, 2.0f}, c.Lifetime, {0.0f, 1.0f, 0.0f}, 0, 1.5f));
        // 0.5 is the homing step, 0.3 the turn in radians, 0.045 the gain in phase and 0.1 the
        // time for the push. 7.5625 is 2.75 squared: a start at 2.7 gives 7.29, which is below it,
        // so the push is off.
        const ResourceToUIAnimationSystem::FlyJob job{
            {0.0f, 0.0f, 0.0f}, 0.5f, 0.3f, 0.25f, 0.045f, 0.1f, 7.5625f, data};
        Engine::TransformAccess access(coin);
        // Called directly for index 0, so the step runs on this thread and there is nothing to
        // schedule or wait for.
        job.Execute(0, access);

        EXPECT_NEAR(glm::distance(coin.Position(), c.Expected), 0.0f, 1e-5f) << coin.Position().z;
        // The size follows the distance left after the step: full 1.5 at 1.0, half of it at 0.5
        // and zero on the counter.
        EXPECT_NEAR(coin.LocalScale().x, c.Scale, 1e-5f);
        EXPECT_EQ(data[0].MarkDead, c.Dead);
        // The phase moves on in every case, even for an object that was just marked. The push
        // above used the value from before this increase.
        EXPECT_FLOAT_EQ(data[0].Lifetime, c.Lifetime + 0.045f);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped before comparing with 1.
        EXPECT_NEAR(std::abs(glm::dot(coin.Rotation(), glm::angleAxis(0.3f, glm::vec3(0.0f, 1.0f, 0.0f)))),
                    1.0f, 1e-6f);
        data.Dispose();
    }
}

TEST(ResourceToUIAnimationSystem, FlightRequestsAreQueuedWithTheirStartTimeAndGemsAreIgnored) {
    AnimationCamp camp;
    ASSERT_FALSE(camp.ViewState.ExchangerViews.empty());
    // Nothing advances the clock in this test, so the start times can be worked out from this one
    // reading.
    const float now = Engine::Time::GameTime();
    const ResourceMutation trade(ResourceMutationReason::Exchanger, {0, 0, 0});
    const ResourceMutation key(ResourceMutationReason::Key, {2, 0, 0});
    auto& channel = ChannelBus<Events::SpawnWorldToUIAnimationEvent>::Channel;
    channel += Events::SpawnWorldToUIAnimationEvent(trade, CurrencyType::Gold, 0.55f);
    channel += Events::SpawnWorldToUIAnimationEvent(trade, CurrencyType::Gems, 0.0f);
    channel += Events::SpawnWorldToUIAnimationEvent(trade, CurrencyType::Gears, 0.0f);
    channel += Events::SpawnWorldToUIAnimationEvent(key, CurrencyType::Keys, 0.0f);
    channel += Events::SpawnWorldToUIAnimationEvent(trade, CurrencyType::None, 0.0f);

    // Five requests go in and three stay: those for Gems and None are dropped, and the others keep
    // their order, which the indices below depend on.
    ResourceToUIAnimationSystem::HandleSpawnEvents(camp.ViewState);

    const glm::vec3 itemPoint = WorldSyncSystem::ResourceMutationToUISpawnPosition(camp.ViewState, trade);
    const View::ExchangerView& exchanger = *camp.ViewState.ExchangerViews[0];
    ASSERT_EQ(itemPoint, exchanger.GetTransform().Position() + exchanger.LocalItemSpawnOffset());
    const auto& queue = camp.ViewState.AnimatedResourceToUIQueue;
    ASSERT_EQ(queue.Length(), 3);
    EXPECT_EQ(queue[0].Currency, CurrencyType::Gold);
    EXPECT_EQ(queue[0].StartPosition, itemPoint);
    EXPECT_FLOAT_EQ(queue[0].StartTime, now + 0.55f);
    EXPECT_EQ(queue[1].Currency, CurrencyType::Gears);
    EXPECT_FLOAT_EQ(queue[1].StartTime, now);
    EXPECT_EQ(queue[2].Currency, CurrencyType::Keys);
    // A key's request has no world point worked out for it here. The mutation's numbers travel
    // with it instead, so that the step that starts it can still use them.
    EXPECT_EQ(queue[2].StartPosition, glm::vec3(0.0f));
    EXPECT_EQ(queue[2].MutationData, glm::ivec3(2, 0, 0));
    // The channel has to be empty afterwards, or the same requests would be queued again in the
    // next frame.
    EXPECT_FALSE(Framework::ChannelHelper::CanDrain(channel));
}

TEST(ResourceToUIAnimationSystem, DueRequestsStartInOneWalkAndLaterOnesWait) {
    AnimationCamp camp;
    const float now = Engine::Time::GameTime();
    const glm::vec3 a{2.0f, 0.0f, 3.0f};
    auto& queue = camp.ViewState.AnimatedResourceToUIQueue;
    queue.Add(AnimatedResourceToUIData(a, CurrencyType::Gold, now - 0.5f, glm::ivec3(0)));
    queue.Add(AnimatedResourceToUIData(a, CurrencyType::Gears, now + 0.01f, glm::ivec3(0)));
    // Swapped into the first place when the first starts: looked at again in the same walk.
    queue.Add(AnimatedResourceToUIData(a, CurrencyType::Gold, now, glm::ivec3(0)));
    // Indexed by CurrencyType like the HUD coordinates; the empty third entry only keeps Keys at
    // index 3.
    const glm::vec3 points[4]{camp.Counter(CurrencyType::Gold),
                              camp.Counter(CurrencyType::Gears),
                              {},
                              camp.Counter(CurrencyType::Keys)};

    // The first gold entry starts and the last one takes its place. Its time equals now, which
    // counts as due, so it starts as well. Gears then moves to the front, is 0.01 s too early and
    // stays. Stepping on after a swap would miss the second gold entry.
    ResourceToUIAnimationSystem::ProcessSpawnQueue(camp.ViewState, points);

    ASSERT_EQ(queue.Length(), 1);
    EXPECT_EQ(queue[0].Currency, CurrencyType::Gears);
    // Two sprays of 8 to 12 coins each, landing in the same lists.
    const int coins = camp.ViewState.FlyingMoney.Roots.Length();
    EXPECT_GE(coins, 16);
    EXPECT_LE(coins, 24);
    EXPECT_EQ(camp.ViewState.FlyingMoney.Data.Length(), coins);
    EXPECT_EQ(camp.ViewState.FlyingGears.Roots.Length(), 0);
}

// A spray of coins or gears: where the objects appear, how they are pushed and which pool they come from.
TEST(ResourceToUIAnimationSystem, ASprayFansOutAroundTheGainFromItsOwnPool) {
    using Spawn = void (*)(glm::vec3, glm::vec3, FlyingCurrencyState&);
    const struct {
        const char* Name;
        Spawn Start;
        bool FromGearPool;
        float MinPush, MaxPush;
    } cases[] = {
        {"coins", &ResourceToUIAnimationSystem::HandleNewCoins, false, 1.5f, 4.0f},
        {"gears", &ResourceToUIAnimationSystem::HandleNewGears, true, 0.75f, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        AnimationCamp camp;
        // A marked object waits in the gear pool: only gears may take it.
        Engine::Transform& marked = camp.Scene.CreateGameObject("Marked").GetTransform();
        marked.GetGameObject().SetActive(false);
        // If the pool refused the marked object, the usedMarked check below would say nothing, so
        // the test stops here.
        ASSERT_TRUE(TransformPool<FlyingGearRoot>::Push(&marked));

        // The data list has room for one entry and a spray adds at least eight, so this also
        // covers the list growing while objects are added.
        FlyingCurrencyState state{Engine::JobList<FlyingCurrencyData>(1, Engine::Allocator::Persistent),
                                  Engine::TransformBatch(64)};
        const glm::vec3 action{4.0f, 1.0f, -2.0f};
        const glm::vec3 destination{4.0f, 21.0f, 30.0f};
        // The offset is (0, 20, 32) with length about 37.74, so dir is about (0, 0.53, 0.848) and
        // side is 0.848. Coins are then pushed at 1.27 to 3.39 and gears at 0.64 to 1.70.
        const glm::vec3 dir = glm::normalize(destination - action);
        // The sideways direction is up x dir, so it is shorter the steeper the way up.
        const float side = glm::length(glm::vec2(dir.x, dir.z));
        c.Start(destination, action, state);

        const int n = state.Roots.Length();
        ASSERT_GE(n, 8);
        ASSERT_LE(n, 12);
        ASSERT_EQ(state.Data.Length(), n);
        bool usedMarked = false;
        for (int i = 0; i < n; ++i) {
            const Engine::Transform& item = *state.Roots[i];
            const FlyingCurrencyData& data = state.Data[i];
            usedMarked = usedMarked || &item == &marked;
            EXPECT_TRUE(item.GetGameObject().ActiveSelf());
            const float radius = HorizontalDistance(item.Position(), action);
            EXPECT_GE(radius, 0.25f - 1e-4f);
            EXPECT_LE(radius, 1.35f + 1e-4f);
            EXPECT_GE(item.Position().y, action.y);
            EXPECT_LE(item.Position().y, action.y + 0.55f + 1e-4f);
            EXPECT_NEAR(glm::dot(data.Tangent, dir), 0.0f, 1e-4f);
            EXPECT_GE(glm::length(data.Tangent), c.MinPush * side - 1e-4f);
            EXPECT_LE(glm::length(data.Tangent), c.MaxPush * side + 1e-4f);
            // The phase starts below zero, where the push stays at full strength to one side, so
            // the objects spread out before the wave begins to swing them.
            EXPECT_GE(data.Lifetime, -0.9f);
            EXPECT_LE(data.Lifetime, -0.6f);
            EXPECT_NEAR(glm::length(data.Rotation), 1.0f, 1e-4f);
            EXPECT_EQ(data.MarkDead, 0);
            // The full scale is stored as a 16-bit float. The expected value takes the same round
            // trip, since a plain float would differ for scales that format cannot hold exactly.
            EXPECT_EQ(data.FullScale(), glm::unpackHalf1x16(glm::packHalf1x16(item.LocalScale().x)));
        }
        EXPECT_EQ(usedMarked, c.FromGearPool);
        // The ring closes: the first and the last object leave in the same direction.
        const glm::vec3 first = state.Roots[0]->Position() - action;
        const glm::vec3 last = state.Roots[n - 1]->Position() - action;
        // Compares directions only, because each object has its own radius within the ring.
        EXPECT_NEAR(std::atan2(first.z, first.x), std::atan2(last.z, last.x), 1e-4f);
        FlyingCurrencyStateHelper::Dispose(state);
    }
}

TEST(ResourceToUIAnimationSystem, ATradesCoinsAppearAtTheExchangersItemPointAfterTheDelay) {
    AnimationCamp camp;
    const ResourceMutation trade(ResourceMutationReason::Exchanger, {0, 0, 0});
    // Paying a gem is what brings the delay: the same gain without a payment, as in the last test,
    // is in the air after one frame.
    AnimationCamp::Gain(CurrencyType::Gold, 3, trade, 1);
    camp.Frame();
    const float tradeTime = Engine::Time::GameTime();
    const glm::vec3 itemPoint = WorldSyncSystem::ResourceMutationToUISpawnPosition(camp.ViewState, trade);

    int frames = 0;
    // 0.55 s is about 33 frames, so 100 is ample, and the limit ends the loop if no coin ever
    // shows up.
    while (camp.ViewState.FlyingMoney.Roots.Length() == 0 && frames < 100) {
        camp.Frame();
        ++frames;
    }
    // The first frame at least 0.55 s of game time after the trade.
    const float shown = Engine::Time::GameTime();
    EXPECT_GE(shown, tradeTime + 0.55f - 1e-5f);
    // One frame earlier the delay had not yet passed, so together with the check above this fixes
    // the exact frame of the launch.
    EXPECT_LT(shown - FrameTime, tradeTime + 0.55f);
    const int coins = camp.ViewState.FlyingMoney.Roots.Length();
    ASSERT_GE(coins, 8);
    ASSERT_LE(coins, 12);
    // One frame of flight: at most the homing step and the push away from where they appeared.
    const float moved = FrameTime * (ResourceToUIAnimationSystem::GoldSpeed + 4.0f);
    for (int i = 0; i < coins; ++i)
        EXPECT_LE(HorizontalDistance(camp.ViewState.FlyingMoney.Roots[i]->Position(), itemPoint),
                  1.35f + moved);
}

TEST(ResourceToUIAnimationSystem, APickedUpKeyFliesAtOnceFromWhereItLayAndTheListsStayInStep) {
    AnimationCamp camp;
    BattleState& battle = camp.Battle();
    auto& gems = camp.ViewState.KeyGems;
    ASSERT_EQ(gems.size(), 4u);
    ASSERT_EQ(battle.KeyGemsLoot.Length(), 4);
    // Spread apart, so that only the second is within reach of the player.
    for (int i = 0; i < 4; ++i) {
        // Places the gems at x = -12, -4, 4 and 12. The loot list and the view list are linked by
        // index alone, so each point is written to both.
        const glm::vec3 point{-12.0f + 8.0f * static_cast<float>(i), 0.0f, 20.0f};
        battle.KeyGemsLoot[i] = point;
        gems[static_cast<size_t>(i)]->SetPosition(point);
    }
    // Remembered by address, because the pickup changes which object stands at which index.
    Engine::Transform* picked = gems[1].Get();
    const Engine::Transform* last = gems[3].Get();
    const glm::vec3 lying = picked->Position();
    const float scale = picked->LocalScale().x;
    battle.ActivePlayerPtr().Position = battle.KeyGemsLoot[1];
    ASSERT_EQ(KeyCollectSystem::FindKeyGem(battle), 1);

    // Frame() is written out here because the pickup has to come first: it sends the gain that
    // UpdateResources reads in the same frame.
    Engine::Time::Advance(FrameTime);
    KeyCollectSystem().Refresh(camp.Game);
    LifeCycleSystem::UpdateResources(camp.Game);
    camp.Flights.Refresh(camp.Game);
    camp.ViewState.WorldToTranslationUIJob.Complete();

    const FlyingCurrencyState& keys = camp.ViewState.FlyingKeys;
    ASSERT_EQ(keys.Roots.Length(), 1);
    // The key that lay in the field flies itself; no pooled object stands in for it.
    EXPECT_EQ(keys.Roots[0], picked);
    EXPECT_EQ(keys.Data[0].FullScale(), glm::unpackHalf1x16(glm::packHalf1x16(scale)));
    EXPECT_NEAR(glm::length(keys.Data[0].Tangent), 3.5f, 1e-4f);
    ASSERT_EQ(gems.size(), 3u);
    // Removal moves the last gem into the gap. The loot list has to do the same, or a later pickup
    // would launch the wrong object; the loop below checks that the pairs still match.
    EXPECT_EQ(gems[1].Get(), last);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(HorizontalDistance(gems[static_cast<size_t>(i)]->Position(), battle.KeyGemsLoot[i]), 0.0f)
            << i;
    EXPECT_LE(glm::distance(picked->Position(), lying),
              FrameTime * (ResourceToUIAnimationSystem::DefaultSpeed + 3.5f));
    EXPECT_LT(glm::distance(picked->Position(), camp.Counter(CurrencyType::Keys)),
              glm::distance(lying, camp.Counter(CurrencyType::Keys)));
}

TEST(ResourceToUIAnimationSystem, OutsidePlayNothingStartsMovesOrArrives) {
    AnimationCamp camp;
    AnimationCamp::Gain(CurrencyType::Gears, 1,
                        ResourceMutation(ResourceMutationReason::Exchanger, {1, 0, 0}));
    camp.Frame();
    const FlyingCurrencyState& gears = camp.ViewState.FlyingGears;
    ASSERT_GT(gears.Roots.Length(), 0);
    std::vector<glm::vec3> held;
    for (int i = 0; i < gears.Roots.Length(); ++i)
        held.push_back(gears.Roots[i]->Position());

    camp.Game.Phase = GamePhase::BattlePause;
    AnimationCamp::Gain(CurrencyType::Gold, 1,
                        ResourceMutation(ResourceMutationReason::Exchanger, {0, 0, 0}));
    // 120 frames are 2 s. This gain has no payment and so no delay: in play it would start in the
    // first of these frames, so the pause alone holds it back.
    for (int frame = 0; frame < 120; ++frame)
        camp.Frame();
    EXPECT_EQ(camp.ViewState.FlyingMoney.Roots.Length(), 0);
    ASSERT_EQ(gears.Roots.Length(), static_cast<int>(held.size()));
    for (int i = 0; i < gears.Roots.Length(); ++i)
        EXPECT_EQ(gears.Roots[i]->Position(), held[static_cast<size_t>(i)]) << i;
    EXPECT_TRUE(Drain<Events::UIPlayBounceResourceEvent>().empty());

    camp.Game.Phase = GamePhase::BattleProgress;
    // One frame is enough after the pause: the gold request was kept, not lost, and the gears fly
    // on from where they stopped.
    camp.Frame();
    EXPECT_GT(camp.ViewState.FlyingMoney.Roots.Length(), 0);
    EXPECT_NE(gears.Roots[0]->Position(), held[0]);
}

TEST(ResourceToUIAnimationSystem, ArrivalsGoBackToTheirPoolWithOneBounceAFrame) {
    AnimationCamp camp;
    using Pool = TransformPool<FlyingCoinRoot>;
    FlyingCurrencyState state{Engine::JobList<FlyingCurrencyData>(4, Engine::Allocator::Persistent),
                              Engine::TransformBatch(4)};
    Engine::GameObject* coins[4];
    for (int i = 0; i < 4; ++i) {
        coins[i] = &camp.Scene.CreateGameObject("Coin");
        state.Roots.Add(&coins[i]->GetTransform());
        FlyingCurrencyData data;
        // Marks the first and the last, so that removing the first swaps another marked coin into
        // its place.
        data.MarkDead = i == 0 || i == 3 ? 1 : 0;
        state.Data.Add(data);
    }
    const int pooled = Pool::Count();
    std::vector<Engine::Ref<Engine::GameObject>> garbage;

    // The walk goes on after a swap without looking at the moved entry again, unlike the walk over
    // the spawn queue. The list 0, 1, 2, 3 becomes 3, 1, 2.
    ResourceToUIAnimationSystem::ClearUnusedTransforms<FlyingCoinRoot>(state, CurrencyType::Gold, garbage);

    // Coin 3 moved into the freed first place and waits for the next walk.
    ASSERT_EQ(state.Roots.Length(), 3);
    EXPECT_EQ(state.Roots[0], &coins[3]->GetTransform());
    EXPECT_EQ(Pool::Count(), pooled + 1);
    EXPECT_FALSE(coins[0]->ActiveSelf());
    auto bounces = Drain<Events::UIPlayBounceResourceEvent>();
    ASSERT_EQ(bounces.size(), 1u);
    EXPECT_EQ(bounces[0].Type, CurrencyType::Gold);

    // Next frame: coin 3 goes too and the destroyed coin 2 takes its place; that one is dropped in the
    // frame after, without a bounce, since it never arrived.
    camp.Scene.Destroy(coins[2]);
    // From 3, 1, 2 the marked coin 3 leaves and 2 moves to the front, giving 2, 1. The next call
    // drops the destroyed 2 and leaves coin 1 alone.
    ResourceToUIAnimationSystem::ClearUnusedTransforms<FlyingCoinRoot>(state, CurrencyType::Gold, garbage);
    ASSERT_EQ(state.Roots.Length(), 2);
    EXPECT_EQ(state.Roots[1], &coins[1]->GetTransform());
    EXPECT_EQ(Pool::Count(), pooled + 2);
    EXPECT_EQ(Drain<Events::UIPlayBounceResourceEvent>().size(), 1u);
    ResourceToUIAnimationSystem::ClearUnusedTransforms<FlyingCoinRoot>(state, CurrencyType::Gold, garbage);
    ASSERT_EQ(state.Roots.Length(), 1);
    EXPECT_EQ(state.Roots[0], &coins[1]->GetTransform());
    EXPECT_EQ(Pool::Count(), pooled + 2);
    EXPECT_TRUE(Drain<Events::UIPlayBounceResourceEvent>().empty());
    EXPECT_TRUE(garbage.empty());

    // A full pool hands the arrival to the garbage instead.
    while (Pool::Count() < Pool::Limit)
        Pool::Push(&camp.Scene.CreateGameObject("Idle").GetTransform());
    state.Data[0].MarkDead = 1;
    ResourceToUIAnimationSystem::ClearUnusedTransforms<FlyingCoinRoot>(state, CurrencyType::Gold, garbage);
    // The refused coin is switched off and listed but still exists; whoever owns the garbage list
    // has to destroy it.
    ASSERT_EQ(garbage.size(), 1u);
    EXPECT_EQ(garbage[0].Get(), coins[1]);
    EXPECT_FALSE(coins[1]->ActiveSelf());
    FlyingCurrencyStateHelper::Dispose(state);
}

TEST(ResourceToUIAnimationSystem, EveryCoinOfAGainReachesItsCounterWithoutOvershootingAndIsPooled) {
    AnimationCamp camp;
    using Pool = TransformPool<FlyingCoinRoot>;
    const glm::vec3 counter = camp.Counter(CurrencyType::Gold);
    AnimationCamp::Gain(CurrencyType::Gold, 10,
                        ResourceMutation(ResourceMutationReason::Exchanger, {0, 0, 0}));
    camp.Frame();
    const FlyingCurrencyState& money = camp.ViewState.FlyingMoney;
    const int coins = money.Roots.Length();
    ASSERT_GE(coins, 8);
    // Read after the launch, when the flying coins have already left the pool. That way the final
    // count has to be higher by exactly the number of coins.
    const int pooled = Pool::Count();

    int bounces = 0;
    int frame = 0;
    // The limit of 600 frames, 10 s of game time, turns a coin that never arrives into a failed
    // check instead of an endless loop.
    for (; frame < 600 && money.Roots.Length() > 0; ++frame) {
        std::vector<float> before;
        for (int i = 0; i < money.Roots.Length(); ++i)
            before.push_back(glm::distance(money.Roots[i]->Position(), counter));
        camp.Frame();
        bounces += static_cast<int>(Drain<Events::UIPlayBounceResourceEvent>().size());
        // Close to the counter nothing pushes any more: each coin only gets closer. (Arrivals of the
        // last frame were swapped out, so compare by object only while the list is unchanged.)
        if (money.Roots.Length() != static_cast<int>(before.size())) continue;
        for (int i = 0; i < money.Roots.Length(); ++i) {
            const float was = before[static_cast<size_t>(i)];
            // Farther out the sideways push may carry a coin away from the counter for a while, so
            // the distance is checked only once the push is off.
            if (was * was >= ResourceToUIAnimationSystem::TangentOffSq) continue;
            EXPECT_LE(glm::distance(money.Roots[i]->Position(), counter), was + 1e-4f);
        }
    }
    EXPECT_EQ(money.Roots.Length(), 0) << "after " << frame << " frames";
    EXPECT_EQ(money.Data.Length(), 0);
    EXPECT_EQ(Pool::Count(), pooled + coins);
    EXPECT_GE(bounces, 1);
    // Coins that land in the same frame can share a bounce, so there may be fewer bounces than
    // coins but never more.
    EXPECT_LE(bounces, coins);
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
