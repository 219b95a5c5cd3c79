/*
 * Runs the level life cycle system against loaded game data and checks what it does to the battle
 * state, the view objects and the event channels. The usual pattern is to push events into a
 * channel, run one frame with Refresh, then drain the channels and compare. Channels are reached
 * by event type and not through the level, so whatever a step leaves undrained turns up in the
 * next drain of that type. The clock is shared in the same way and moves when a test advances it
 * or steps the frame loop. Most tests start from a level whose first frame has already run, while
 * others call the clearing helpers directly or start the whole game.
 */
#include "game/systems/level/LifeCycleSystem.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/pools/EnginePoolImpostorAllocator.h"
#include "engine/base/Time.h"
#include "engine/host/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "game/GameBootstrap.h"
#include "game/db/DefaultResourceExchangerDescription.h"
#include "game/events/LevelProgressAnalyticEvent.h"
#include "game/events/ResourcesUpdateUIEvent.h"
#include "game/events/SpawnNextLevelEvent.h"
#include "game/events/StartBackgroundMusicEvent.h"
#include "game/events/StartTeleportAnimationEvent.h"
#include "game/events/SwapShopTypeEvent.h"
#include "game/events/UIPopupActionEvent.h"
#include "game/events/UIRefreshLevelEvent.h"
#include "game/events/UIShopStatusUpdateEvent.h"
#include "game/events/UIStoreClickEvent.h"
#include "game/events/UIStoreCloseEvent.h"
#include "game/systems/frame/GarbageClearSystem.h"
#include "game/systems/level/LevelBuilder.h"
#include "game/systems/pools/PoolKeys.h"
#include "game/systems/resources/CurrencyHelper.h"
#include "game/ui/StartPopup.h"
#include "game/view/ActionProgressBar.h"
#include "game/view/ExchangerView.h"
#include "game/view/ExchangerWorldUI.h"
#include "game/view/GunView.h"
#include "game/view/LevelEndTeleportView.h"
#include "game/view/PlayerViewBase.h"
#include "tests/game/db/ShippedAssets.h"
#include "tests/game/systems/level/LoadedLevel.h"

namespace Tessel::Pellow::Systems {
namespace {

using Framework::ChannelBus;
using Testing::Drain;
using Testing::LoadedLevel;
using UI::PopupAction;
using UI::PopupType;

// The level after its first frame, with every event of that frame drained.
struct StartedLevel : LoadedLevel {
    LifeCycleSystem System;

    StartedLevel() {
        // A constructor cannot use gtest's fatal assertions, so a failed load returns early here
        // and the test itself must assert that State is not null before going on.
        if (State == nullptr) return;
        System.Refresh(*State);
        DrainAll();
    }
    // Discards the first frame's events so that the exact counts in the tests cover later frames
    // alone. An event type the first frame raises and a test counts has to be listed here.
    static void DrainAll() {
        Drain<Events::LevelProgressAnalyticEvent>();
        Drain<Events::StartBackgroundMusicEvent>();
        Drain<UIPopupActionEvent>();
        Drain<Events::ResourcesUpdateUIEvent>();
        Drain<Events::UIShopStatusUpdateEvent>();
    }
    // Dereferences State unchecked, so call it after the test's null assertion. It leaves the
    // clock alone: two calls in a row run at the same time unless the test advances it between
    // them.
    void Frame() { System.Refresh(*State); }
};

// Checks the exact sequence, with Clear ahead of the two Show actions. The size assertion guards
// the indexing below, but being fatal inside a helper it leaves just this function, and the
// calling test carries on.
void ExpectHud(const std::vector<UIPopupActionEvent>& actions) {
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].Action, PopupAction::Clear);
    EXPECT_EQ(actions[1].Type, PopupType::JoystickInput);
    EXPECT_EQ(actions[1].Action, PopupAction::Show);
    EXPECT_EQ(actions[1].StoreState, 0);
    EXPECT_EQ(actions[1].GrabFocus, 1);
    EXPECT_EQ(actions[2].Type, PopupType::InGameUI);
    EXPECT_EQ(actions[2].Action, PopupAction::Show);
    EXPECT_EQ(actions[2].StoreState, 1);
    EXPECT_EQ(actions[2].GrabFocus, 1);
}

// Uses LoadedLevel and not StartedLevel, because the first frame's own events are what is checked
// here and StartedLevel would have drained them.
TEST(LifeCycleSystem, FirstFrameBuildsThePlayerTheFieldAndTheCampAndStartsTheFlyOver) {
    LoadedLevel level;
    ASSERT_NE(level.State, nullptr);
    // A non-zero time before the first frame tells real time stamps from zero-initialised fields.
    // The stamps checked at the end expect exactly 0.5, so the clock has to start from zero.
    Engine::Time::Advance(0.5f);
    LifeCycleSystem system;
    system.Refresh(*level.State);
    BattleState& battle = level.Battle();
    LevelViewState& view = level.View();

    EXPECT_EQ(battle.IslandId, 0);
    EXPECT_EQ(battle.BagCapacity, 70);
    EXPECT_EQ(battle.PlayerBag.Length(), 0);
    // The list may reserve more room than asked for, so its allocation is checked as a lower
    // bound, while BagCapacity has to be exactly 70.
    EXPECT_GE(battle.PlayerBag.Capacity(), 70);
    EXPECT_EQ(battle.Resources[static_cast<int>(CurrencyType::Gold)], 0);
    EXPECT_EQ(battle.KeyGemsCondition, 4);
    EXPECT_EQ(level.State->Phase, GamePhase::FieldObserve);
    // Two phases are set together: the game's own phase, and the step within the observe phase
    // where the fly-over begins.
    EXPECT_EQ(level.State->ObserveState.Phase, ObservePhase::SetupTinyShow);
    EXPECT_EQ(battle.Field.Size, glm::ivec2(3, 3));

    const auto progress = Drain<Events::LevelProgressAnalyticEvent>();
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].Status, ProgressionStatus::Start);
    EXPECT_EQ(progress[0].Level, 0);
    const auto music = Drain<Events::StartBackgroundMusicEvent>();
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].Id, 0);
    // The HUD, then the start screen over it, which holds the level until the first tap.
    std::vector<UIPopupActionEvent> actions = Drain<UIPopupActionEvent>();
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[3].Type, UI::StartPopup::ScreenType);
    EXPECT_EQ(actions[3].Action, PopupAction::Show);
    EXPECT_EQ(actions[3].StoreState, 0);
    EXPECT_EQ(actions[3].GrabFocus, 0);
    // Dropping the start screen's entry leaves the three actions that ExpectHud counts.
    actions.pop_back();
    ExpectHud(actions);

    // The player, its gun and the camp layout's buildings with their labels.
    const SafeAreaSetup& camp = *level.Db->SafeAreaDb().Find(0);
    EXPECT_EQ(battle.ActivePlayerPtr().Position, camp.PlayerStartPoint());
    ASSERT_TRUE(view.PlayerView);
    EXPECT_NE(view.PlayerView->ActiveGun(), nullptr);
    EXPECT_EQ(battle.ActivePlayerParamsPtr().MoveSpeed, level.Db->PlayerDb().Find(0)->Params.MoveSpeed);
    EXPECT_EQ(battle.Exchangers.Length(), static_cast<int>(camp.Exchangers().size()));
    EXPECT_EQ(battle.Shops.Length(), static_cast<int>(camp.Shops().size()));
    EXPECT_EQ(battle.SleepPoints.Length(), static_cast<int>(camp.SleepPoints().size()));
    EXPECT_EQ(view.ExchangerViews.size(), camp.Exchangers().size());
    // Exchangers and shops share one label list, so two of each in this camp give four entries.
    EXPECT_EQ(view.ExchangersUI.size(), camp.Exchangers().size() + camp.Shops().size());
    EXPECT_EQ(view.SleepPointsUI.size(), camp.SleepPoints().size());
    const glm::vec3 spawn = camp.Exchangers()[0].Position;
    const glm::vec3 playerPoint = view.ExchangerViews[0]->LocalPlayerPointOffset();
    // Battle positions lie on the ground plane: the vec2 holds world x and z, and height is
    // dropped. A building at (4, 0, 6) with a player point offset of (1, 0, -2) would give (5, 4).
    EXPECT_EQ(battle.Exchangers[0].Position, glm::vec2(spawn.x + playerPoint.x, spawn.z + playerPoint.z));
    EXPECT_EQ(battle.CollisionInfo.Camp.Position, camp.CampCollider().Position);
    EXPECT_EQ(battle.CollisionInfo.Bridge.TopRight, camp.BridgeCollider().TopRight);
    ASSERT_TRUE(view.TeleportView);
    EXPECT_EQ(view.TeleportView->GetTransform().Position(), battle.LevelEndPoint);
    ASSERT_TRUE(view.SnowArrowUI);
    EXPECT_EQ(view.SnowArrowUI->Position(), camp.SnowArrowPoint());
    ASSERT_TRUE(view.ActionProgressBar);

    EXPECT_FLOAT_EQ(level.State->PhaseSwitchTime, 0.5f);
    // The last sleep is placed 65535 seconds in the past, here at -65534.5, so a shorter wait
    // measured from it has already run out when the level begins.
    EXPECT_FLOAT_EQ(battle.LastSleepTime, 0.5f - 65535.0f);
    EXPECT_FLOAT_EQ(battle.LastProcessDataTime, 0.5f);
    EXPECT_EQ(level.State->CameraPosition, glm::vec3(0.0f, 14.0f, -12.0f));
}

TEST(LifeCycleSystem, ShopsOpenOnEntryAndTheStoreButtonsReopenAndClose) {
    StartedLevel level;
    ASSERT_NE(level.State, nullptr);
    GlobalState& state = *level.State;
    // The first frame leaves the game in FieldObserve; setting the phase by hand skips the
    // fly-over and goes straight to play.
    state.Phase = GamePhase::BattleProgress;
    // The shops are found by type so the test does not depend on their order in the layout. With
    // two shops the other index is one minus this one.
    const int bonusShop = level.Battle().Shops[0].Type == ShopType::Bonuses ? 0 : 1;
    const int gunShop = 1 - bonusShop;

    // Entering opens the shop's popup in the same frame.
    ChannelBus<Events::SwapShopTypeEvent>::Channel +=
        Events::SwapShopTypeEvent(bonusShop, level.Battle().Shops[bonusShop].Type);
    level.Frame();
    EXPECT_EQ(state.Phase, GamePhase::BattlePause);
    // ActiveShop holds an index into Shops, not a shop type. Whether there is an active shop at
    // all is told by HasValue, checked further down.
    EXPECT_EQ(level.Battle().ActiveShop.Value, bonusShop);
    const auto status = Drain<Events::UIShopStatusUpdateEvent>();
    ASSERT_EQ(status.size(), 1u);
    EXPECT_TRUE(status[0].Active);
    auto actions = Drain<UIPopupActionEvent>();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].Type, PopupType::BonusShop);
    EXPECT_EQ(actions[0].Action, PopupAction::Show);

    // A click and a close in one frame: the click reopens the shop, the close waits a frame.
    ChannelBus<Events::UIStoreClickEvent>::Channel += Events::UIStoreClickEvent{};
    ChannelBus<Events::UIStoreCloseEvent>::Channel += Events::UIStoreCloseEvent{};
    level.Frame();
    EXPECT_EQ(state.Phase, GamePhase::BattlePause);
    actions = Drain<UIPopupActionEvent>();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].Type, PopupType::BonusShop);
    // Nothing new is pushed before this frame; the close still waiting in its channel is what ends
    // the pause and brings the HUD back.
    level.Frame();
    EXPECT_EQ(state.Phase, GamePhase::BattleProgress);
    ExpectHud(Drain<UIPopupActionEvent>());

    // Still inside: the store button reopens it; walking over to the gun shop while one is active
    // opens nothing new until the button is pressed.
    ChannelBus<Events::UIStoreClickEvent>::Channel += Events::UIStoreClickEvent{};
    level.Frame();
    EXPECT_EQ(state.Phase, GamePhase::BattlePause);
    EXPECT_EQ(Drain<UIPopupActionEvent>().size(), 1u);
    ChannelBus<Events::UIStoreCloseEvent>::Channel += Events::UIStoreCloseEvent{};
    level.Frame();
    // Throws away the HUD actions from closing, so that the emptiness check after the next frame
    // sees just what the swap produced.
    Drain<UIPopupActionEvent>();
    // Leaving and entering are queued in walking order and handled in the same frame. The later
    // event decides the active shop, so reversing them would describe a player who ends up
    // outside.
    ChannelBus<Events::SwapShopTypeEvent>::Channel += Events::SwapShopTypeEvent(ShopType::None);
    ChannelBus<Events::SwapShopTypeEvent>::Channel +=
        Events::SwapShopTypeEvent(gunShop, level.Battle().Shops[gunShop].Type);
    level.Frame();
    EXPECT_EQ(state.Phase, GamePhase::BattleProgress);
    EXPECT_EQ(level.Battle().ActiveShop.Value, gunShop);
    EXPECT_TRUE(Drain<UIPopupActionEvent>().empty());
    // Two swaps give two updates, one for leaving and one for entering. The channel was last
    // drained after the first entry, so this count also shows that reopening and closing the popup
    // raise no status update.
    EXPECT_EQ(Drain<Events::UIShopStatusUpdateEvent>().size(), 2u);

    // Leaving: a store click without a shop is consumed and does nothing.
    ChannelBus<Events::SwapShopTypeEvent>::Channel += Events::SwapShopTypeEvent(ShopType::None);
    level.Frame();
    EXPECT_FALSE(level.Battle().ActiveShop.HasValue);
    ChannelBus<Events::UIStoreClickEvent>::Channel += Events::UIStoreClickEvent{};
    level.Frame();
    EXPECT_EQ(state.Phase, GamePhase::BattleProgress);
    EXPECT_TRUE(Drain<UIPopupActionEvent>().empty());
    // An unconsumed click would stay in the channel and could open a popup later, once the player
    // stands in a shop again.
    EXPECT_FALSE(Framework::ChannelHelper::CanDrain(ChannelBus<Events::UIStoreClickEvent>::Channel));
}

TEST(LifeCycleSystem, NextLevelKeepsThePlayersGoodsAndBuildsTheBiggerFieldAtOnce) {
    StartedLevel level;
    ASSERT_NE(level.State, nullptr);
    GlobalState& state = *level.State;
    BattleState& battle = level.Battle();
    LevelViewState& view = level.View();
    // Starting from island 3 makes the old and new ids distinct in the analytics checks, and the
    // four different amounts below would expose swapped resource slots.
    battle.IslandId = 3;
    battle.Resources[0] = 120;
    battle.Resources[1] = 7;
    battle.Resources[2] = 3;
    battle.Resources[3] = 4;
    for (int i = 0; i < 3; ++i)
        battle.PlayerBag.Add(CurrencyType::Gems);
    state.Phase = GamePhase::BattleProgress;

    // The last key's delivery starts the teleport; the teleport's wait ends with the next level.
    Engine::Time::Advance(0.25f);
    ChannelBus<Events::StartTeleportAnimationEvent>::Channel += Events::StartTeleportAnimationEvent{};
    level.Frame();
    EXPECT_EQ(state.Phase, GamePhase::TeleportAwait);
    // The clock moved on by 0.25 seconds after the first frame stamped this field, so equality
    // with the current time shows that entering the wait renewed the stamp.
    EXPECT_FLOAT_EQ(state.PhaseSwitchTime, Engine::Time::RealTimeSinceStartup());
    level.Frame();  // nothing to do without the teleport's event
    EXPECT_EQ(battle.IslandId, 3);

    // These copies do not keep the objects alive: a ref tests false once its object is destroyed.
    // That lets the checks below tell destruction from mere removal from the view lists.
    const auto oldExchanger = view.ExchangerViews[0];
    const auto oldTeleport = view.TeleportView;
    // Taken as a baseline, so that the later count covers what the rebuild adds and not what was
    // already waiting.
    const int garbageBefore = static_cast<int>(view.Garbage.size());
    ChannelBus<SpawnNextLevelEvent>::Channel += SpawnNextLevelEvent{};
    level.Frame();

    const auto progress = Drain<Events::LevelProgressAnalyticEvent>();
    ASSERT_EQ(progress.size(), 2u);
    // Completion must be reported with the old island's id, before the id moves on, and the start
    // with the new one: 3, then 4.
    EXPECT_EQ(progress[0].Status, ProgressionStatus::Complete);
    EXPECT_EQ(progress[0].Level, 3);
    EXPECT_EQ(progress[1].Status, ProgressionStatus::Start);
    EXPECT_EQ(progress[1].Level, 4);
    EXPECT_EQ(battle.IslandId, 4);
    EXPECT_EQ(state.Phase, GamePhase::BattleProgress);
    EXPECT_EQ(battle.Field.Size, glm::ivec2(7, 7));
    // Gold and the other two amounts carry over, while the last slot, the keys, drops from 4 to 0
    // for the new level.
    EXPECT_EQ((std::vector<int>{battle.Resources[0], battle.Resources[1], battle.Resources[2],
                                battle.Resources[3]}),
              (std::vector<int>{120, 7, 3, 0}));
    EXPECT_EQ(battle.PlayerBag.Length(), 3);
    EXPECT_EQ(battle.BagCapacity, 70);
    const auto updates = Drain<Events::ResourcesUpdateUIEvent>();
    ASSERT_EQ(updates.size(), 1u);
    // Keys are the one resource whose amount changed, so the update names that type alone.
    ASSERT_EQ(updates[0].UpdatedTypes.Length(), 1);
    EXPECT_EQ(updates[0].UpdatedTypes[0], CurrencyType::Keys);
    EXPECT_EQ(Drain<Events::UIRefreshLevelEvent>().size(), 1u);
    EXPECT_TRUE(Drain<UIPopupActionEvent>().empty());  // no fly-over, no new HUD
    EXPECT_FLOAT_EQ(state.GarbageClearStartTime, Engine::Time::GameTime());

    // The camp was rebuilt: the old views left the lists at once; the teleport went at once, the
    // buildings wait in the garbage and are destroyed a few per pass from this frame on.
    EXPECT_EQ(view.ExchangerViews.size(), 2u);
    EXPECT_NE(view.ExchangerViews[0], oldExchanger);
    // The two old refs are expected to differ here: the teleport is already gone, while the
    // exchanger is out of the list but still alive in the garbage.
    EXPECT_FALSE(oldTeleport);
    ASSERT_TRUE(oldExchanger);
    const int garbage = static_cast<int>(view.Garbage.size()) - garbageBefore;
    // The sum is five buildings (two exchangers, two shops, one sleep point), five labels, four
    // key gems and one arrow, 15 in total. It is a lower bound, so further objects from the old
    // level may be there too.
    EXPECT_GE(garbage, 2 + 2 + 1 + 5 + 4 + 1);  // buildings, labels, key gems, arrow
    GarbageClearSystem clearing;
    int passes = 0;
    // The cap of 1000 passes turns a list that does not empty into a failed check instead of a
    // test that hangs.
    while (!view.Garbage.empty() && passes < 1000) {
        Engine::Time::Advance(0.31f);
        clearing.Refresh(state);
        ++passes;
    }
    EXPECT_TRUE(view.Garbage.empty());
    // A lower bound showing that the work is spread over passes. Integer division rounds down: 15
    // objects at, say, 4 per pass gives 3, although 4 passes would be needed.
    EXPECT_GE(passes, garbage / GarbageClearSystem::ObjectsPerPass);
    // Carries out pending destruction first, so the ref check below does not depend on when the
    // scene would otherwise release the object.
    level.Scene.FlushDestroyed();
    EXPECT_FALSE(oldExchanger);
}

TEST(LifeCycleSystem, BagItemsInFlightLandOnTheirSlotsWhenTheLevelIsCleared) {
    StartedLevel level;
    ASSERT_NE(level.State, nullptr);
    LevelViewState& view = level.View();
    View::PlayerViewBase& player = *view.PlayerView;
    // Moves and turns the player so that local and world positions differ. At unit scale the first
    // slot (-0.2, 1.0, -0.3) turns into (-0.3, 1.0, 0.2) and lands at (1.7, 1.0, 30.2); code that
    // ignored the rotation would miss it.
    player.GetTransform().SetPositionAndRotation(
        {2.0f, 0.0f, 30.0f}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    const glm::vec3 slots[3] = {{-0.2f, 1.0f, -0.3f}, {0.2f, 1.0f, -0.3f}, {-0.2f, 1.3f, -0.3f}};
    std::vector<Engine::Transform*> items;
    for (const glm::vec3 slot : slots) {
        Engine::Transform& item = level.Scene.CreateGameObject("Gem").GetTransform();
        // The items start at one point away from their slots, so a correct final position can come
        // from the clearing call alone.
        item.SetPosition({0.0f, 5.0f, 0.0f});
        // Items and their flight data are parallel lists matched by index, so both must be added
        // to in the same order.
        view.BagAnimationItems.Add(&item);
        FlyingItemData data;
        data.LocalDestination = slot;
        view.BagAnimationData.Add(data);
        items.push_back(&item);
    }

    // Called directly, with no frame run and no time passed, so the items cannot have arrived by
    // finishing their animation.
    LifeCycleSystem::ClearViewState(view);

    // The resting pose is a fixed turn in the player's space, applied after the player's own
    // rotation. The arguments are in glm's w, x, y, z order, and the quaternion has unit length,
    // since four times 0.25 is 1.
    const glm::quat rest = player.GetTransform().Rotation() * glm::quat(0.5f, -0.5f, -0.5f, 0.5f);
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 expected = player.GetTransform().TransformPoint(slots[i]);
        EXPECT_NEAR(glm::distance(items[static_cast<size_t>(i)]->Position(), expected), 0.0f, 1e-4f) << i;
        // A quaternion and its negative describe the same rotation, so the dot product may be 1 or
        // -1; its absolute value is compared.
        EXPECT_NEAR(std::abs(glm::dot(items[static_cast<size_t>(i)]->Rotation(), rest)), 1.0f, 1e-5f) << i;
    }
    EXPECT_EQ(view.BagAnimationItems.Length(), 0);
    EXPECT_EQ(view.BagAnimationData.Length(), 0);
}

TEST(LifeCycleSystem, ObjectsAFullPoolRefusesGoToTheGarbageSwitchedOff) {
    LoadedLevel level;
    ASSERT_NE(level.State, nullptr);
    using Pool = Corvane::Core::PoolFactory::Pool<FlyingCoinRoot, Engine::Ref<Engine::Transform>>;
    // The pool is shared by type and may already hold objects, so it is filled up to its limit and
    // not by a fixed number of pushes.
    while (Pool::Count() < Pool::Limit)
        Pool::Push(&level.Scene.CreateGameObject("Idle").GetTransform());
    // Persistent allocations are not freed by themselves, which is why the test ends by disposing
    // of this state.
    FlyingCurrencyState flying{Engine::JobList<FlyingCurrencyData>(2, Engine::Allocator::Persistent),
                               Engine::TransformBatch(2)};
    // One data entry against two roots: clearing has to empty both lists even when their lengths
    // differ.
    flying.Data.Add({});
    std::vector<Engine::Ref<Engine::GameObject>> garbage;
    Engine::GameObject& a = level.Scene.CreateGameObject("Coin");
    Engine::GameObject& b = level.Scene.CreateGameObject("Coin");
    flying.Roots.Add(&a.GetTransform());
    flying.Roots.Add(&b.GetTransform());

    LifeCycleSystem::ClearFlyingStateData<FlyingCoinRoot>(flying, garbage);

    EXPECT_EQ(flying.Data.Length(), 0);
    EXPECT_EQ(flying.Roots.Length(), 0);
    ASSERT_EQ(garbage.size(), 2u);
    // Refused coins stay in the scene until the garbage is cleared, so they must be inactive or
    // they would remain visible in the next level.
    EXPECT_FALSE(a.ActiveSelf());
    EXPECT_FALSE(b.ActiveSelf());
    EXPECT_EQ(Pool::Count(), Pool::Limit);

    // With room in the pool they are kept for the next level instead.
    Engine::Ref<Engine::Transform> taken;
    // Taking one object out leaves room for exactly one. The root cleared next fills that place,
    // which brings the count back to the limit and leaves the garbage at two.
    Pool::Next(taken);
    flying.Roots.Add(&a.GetTransform());
    LifeCycleSystem::ClearFlyingStateData<FlyingCoinRoot>(flying, garbage);
    EXPECT_EQ(garbage.size(), 2u);
    EXPECT_EQ(Pool::Count(), Pool::Limit);
    FlyingCurrencyStateHelper::Dispose(flying);
}

}  // namespace
}  // namespace Tessel::Pellow::Systems

namespace Tessel::Pellow::Systems {
namespace {

TEST(LifeCycleSystem, TheWholeGameStartsItsFirstLevelWithTheFlyOver) {
    RegisterGameComponents();
    View::RegisterViewComponents();
    UI::RegisterUIComponents();
    // The asset root is global to the process, so the earlier one is kept and put back after the
    // game has been torn down.
    const std::filesystem::path previous = Engine::AssetRoot::Root();
    Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets");
    {
        // The inner scope destroys the game first and then the scene it refers to, both before the
        // asset root changes back.
        Engine::Scene scene;
        GameBootstrap game(scene);
        Engine::Problems problems;
        ASSERT_TRUE(game.Load(problems)) << problems.ToString();
        game.Start();
        ASSERT_NE(game.State(), nullptr);
        // Starting the game does not run a frame; the phase leaves BattleWait on the first step
        // below.
        EXPECT_EQ(game.State()->Phase, GamePhase::BattleWait);
        std::vector<GamePhase> phases;
        // 300 steps of a sixtieth of a second make five seconds of play.
        for (int frame = 0; frame < 300; ++frame) {
            Engine::FrameLoop::Step(scene, 1.0f / 60.0f);
            // Records phase changes, not frames: a phase that lasts for 300 frames adds one entry.
            // Just the first entry is checked below, so later phases may follow without failing
            // the test.
            if (phases.empty() || phases.back() != game.State()->Phase) phases.push_back(game.State()->Phase);
        }
        // The fly-over that ends the observe phase belongs to the camera; until it runs, the game stays.
        ASSERT_FALSE(phases.empty());
        EXPECT_EQ(phases.front(), GamePhase::FieldObserve);
        EXPECT_EQ(game.State()->BattleState.Field.Size, glm::ivec2(3, 3));
        EXPECT_GT(game.State()->LevelViewState.Walls.Length(), 0);
        game.Stop();
    }
    if (!previous.empty()) Engine::AssetRoot::SetRoot(previous);
}

}  // namespace
}  // namespace Tessel::Pellow::Systems

namespace Tessel::Pellow::Systems {
namespace {

// A component that is absent counts as hidden, the same as one that is disabled, so a label
// without a price passes where no price should show.
bool Shown(const Engine::Component* component) {
    return component != nullptr && component->Enabled();
}

TEST(LifeCycleSystem, CampLabelsShowWhatTheirDescriptionsSay) {
    StartedLevel level;
    ASSERT_NE(level.State, nullptr);
    const LevelViewState& view = level.View();
    const SafeAreaSetup& camp = *level.Db->SafeAreaDb().Find(0);
    ASSERT_EQ(view.ExchangersUI.size(), 4u);

    // Exchanger labels first, in layout order, then the shops'; sleep points have their own list.
    const auto& exchanger = dynamic_cast<const DefaultResourceExchangerDescription&>(
        *level.Db->ExchangerDb().Find(camp.Exchangers()[0].DbId));
    const View::ExchangerWorldUI& trade = *view.ExchangersUI[0];
    EXPECT_EQ(trade.Caption()->Text(), exchanger.ExchangeCaptionKey());
    EXPECT_EQ(Shown(trade.CurrencyRenderer()), exchanger.ShowCurrency());
    EXPECT_EQ(Shown(trade.Price()), exchanger.ShowPrice());
    if (exchanger.ShowPrice()) {
        const int amount = exchanger.UseFromPrice() ? exchanger.From().Amount : exchanger.To().Amount;
        // The expected text goes through the same formatter as the label, so this checks which
        // amount was chosen and not how it is written.
        EXPECT_EQ(trade.Price()->Text(), View::ExchangerWorldUI::FormatPrice(amount));
    }
    EXPECT_EQ(trade.GetTransform().Position(),
              camp.Exchangers()[0].Position + view.ExchangerViews[0]->LocalWorldUIOffset());

    const ShopDescription& shop = *level.Db->ShopDb().Find(camp.Shops()[0].DbId);
    // Index 2 is the first shop's label, since the camp's two exchangers take 0 and 1.
    const View::ExchangerWorldUI& shopLabel = *view.ExchangersUI[2];
    EXPECT_EQ(shopLabel.Caption()->Text(), shop.CaptionKey());
    EXPECT_FALSE(Shown(shopLabel.CurrencyRenderer()));
    EXPECT_FALSE(Shown(shopLabel.Price()));
    const SleepPointDescription& sleep = *level.Db->SleepPlaceDb().Find(camp.SleepPoints()[0].DbId);
    ASSERT_EQ(view.SleepPointsUI.size(), 1u);
    EXPECT_EQ(view.SleepPointsUI[0]->Caption()->Text(), sleep.CaptionKey());
    EXPECT_FALSE(Shown(view.SleepPointsUI[0]->Price()));
}

TEST(LifeCycleSystem, ExchangerLabelsTakeTheSourceOrTheTargetAsAuthored) {
    // The third case sets the two flags differently, which shows that icon and price are chosen
    // independently of each other.
    const struct { bool FromIcon, FromPrice; } cases[] = {{false, false}, {true, true}, {true, false}};
    for (const auto& c : cases) {
        // Built anew for each case, so one case's flags do not reach the next, and declared before
        // the level so that it outlives the level loaded from its root.
        Pellow::Testing::ShippedAssets assets;
        assets.Set("db/exchangers/GemsToGold.json", "/_useFromIcon", c.FromIcon);
        assets.Set("db/exchangers/GemsToGold.json", "/_useFromPrice", c.FromPrice);
        LoadedLevel level(assets.Root());
        ASSERT_NE(level.State, nullptr);
        const ExchangerDescriptionBase* entry = nullptr;
        // The entry is found by its view's prefab path, so the test does not rely on its id or
        // position in the data. If none matches, the pointer stays null and the assertion below
        // stops the test.
        for (const ExchangerDescriptionBase* e : level.Db->ExchangerDb().Data)
            if (e->ExchangerView().Path == "prefabs/camp/GemsToGoldExchanger.json") entry = e;
        ASSERT_NE(entry, nullptr);
        const auto& exchanger = dynamic_cast<const DefaultResourceExchangerDescription&>(*entry);

        const View::ExchangerUIInfo info = exchanger.BuildData(level.Db->UIDb());

        const auto icon =
            CurrencyHelper::Into(c.FromIcon ? exchanger.From().Currency : exchanger.To().Currency);
        EXPECT_EQ(info.Currency().Path, level.Db->UIDb().FindCurrencyIcon(icon).Path);
        EXPECT_EQ(info.Amount(), c.FromPrice ? exchanger.From().Amount : exchanger.To().Amount);
        EXPECT_NE(exchanger.From().Amount, exchanger.To().Amount);  // so the two branches differ
        EXPECT_EQ(info.Caption(), exchanger.ExchangeCaptionKey());
        EXPECT_EQ(info.CurrencyActive(), exchanger.ShowCurrency());
        EXPECT_EQ(info.PriceActive(), exchanger.ShowPrice());
        EXPECT_EQ(info.Placement().CaptionData, exchanger.UIPlacement().CaptionData);
    }
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
