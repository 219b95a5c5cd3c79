/*
 * Runs the in-game HUD through UISystem in a loaded UI world and reads back its texts, icon scales
 * and portal arrow. The tests change BattleState or add events to global ChannelBus channels, then
 * call Frame, which advances the clock before it refreshes the system; the HUD is checked after
 * that frame. Requests that the HUD itself sends on a click are read straight from their channels,
 * before another frame could consume them.
 */
#include "game/ui/InGameUI.h"

#include <gtest/gtest.h>

#include "engine/base/Time.h"
#include "engine/jobs/JobArray.h"
#include "game/events/ResourcesUpdateUIEvent.h"
#include "game/events/UIPlayBounceResourceEvent.h"
#include "game/events/UIRefreshLevelEvent.h"
#include "game/events/UIShopStatusUpdateEvent.h"
#include "game/events/UIStoreClickEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/ui/UISystem.h"
#include "game/ui/PausePopup.h"
#include "tests/game/ui/UITestWorld.h"

namespace Tessel::Pellow::UI {
namespace {

using Framework::ChannelBus;
using Framework::ChannelHelper;
using Systems::CurrencyType;

class InGameUITest : public ::testing::Test {
protected:
    // Battle values are set before the HUD is shown, as showing fills its texts from them. The
    // show request is a queued event, so the screen is looked up after the frame that handles it.
    // A failed ASSERT here keeps the test body from running, so the bodies can use hud without a
    // null check.
    void SetUp() override {
        ASSERT_TRUE(world.Loaded());
        battle().Resources[0] = 120;
        battle().Resources[3] = 1;
        battle().KeyGemsCondition = 3;
        system.Init(*world.State);
        ChannelBus<UIPopupActionEvent>::Channel +=
            UIPopupActionEvent(PopupType::InGameUI, PopupAction::Show, true, true);
        Frame();
        hud = dynamic_cast<InGameUI*>(system.Find(PopupType::InGameUI));
        ASSERT_NE(hud, nullptr);
    }

    Systems::BattleState& battle() { return world.State->BattleState; }
    void Frame(float dt = 1.0f / 60.0f) {
        Engine::Time::Advance(dt);
        system.Refresh(*world.State);
    }
    std::string Counter(CurrencyType type) const {
        return hud->Resources()[static_cast<std::size_t>(type)].Text->GetText();
    }
    float IconScale(CurrencyType type) const {
        return hud->Resources()[static_cast<std::size_t>(type)].Icon->GetTransform().LocalScale().x;
    }
    // Queues one event that names the currencies to redraw. The amounts are not part of it; the
    // HUD takes them from the battle state.
    static void PushUpdate(std::initializer_list<CurrencyType> types) {
        Engine::JobArray<CurrencyType> updated(static_cast<int>(types.size()), Engine::Allocator::Temp);
        int i = 0;
        for (CurrencyType type : types)
            updated[i++] = type;
        ChannelBus<Events::ResourcesUpdateUIEvent>::Channel += Events::ResourcesUpdateUIEvent{updated};
    }

    // Declared before system and so destroyed after it, because system is initialised with this
    // world's state.
    Testing::UITestWorld world;
    Systems::UISystem system;
    InGameUI* hud = nullptr;
};

TEST_F(InGameUITest, ShowFillsCountersCaptionsAndAnchorPoints) {
    EXPECT_EQ(Counter(CurrencyType::Gold), "120");
    EXPECT_EQ(Counter(CurrencyType::Gems), "0");
    EXPECT_EQ(Counter(CurrencyType::Keys), "1");
    EXPECT_TRUE(hud->Resources()[0].Icon->HasSprite());
    const Engine::Transform& root = hud->GetTransform();
    // The label counts from 1, one above IslandId: a later test sets IslandId to 4 and expects
    // level 5.
    EXPECT_EQ(root.Find("LevelPanel/LevelLabel")->GetGameObject().GetComponent<Engine::UI::Text>()->GetText(),
              "Level: 1");
    EXPECT_EQ(
        root.Find("TopBar/Keys/KeyCondition")->GetGameObject().GetComponent<Engine::UI::Text>()->GetText(),
        "/3");
    EXPECT_FALSE(hud->StoreButton()->GetGameObject().ActiveSelf()) << "no shop, no store button";
    EXPECT_FALSE(hud->PortalArrow()->Enabled());

    // Each anchor point is its icon's centre in normalised device coordinates, on any screen size.
    for (const glm::ivec2 screen : {glm::ivec2(1080, 1920), glm::ivec2(360, 640)}) {
        world.CanvasComponent->UpdateLayout(screen);
        // The HUD is cleared and shown again after the layout change so that its anchor points are
        // worked out for the new screen size. Clear must be queued before Show; one frame handles
        // both.
        ChannelBus<UIPopupActionEvent>::Channel += UIPopupActionEvent(PopupAction::Clear);
        ChannelBus<UIPopupActionEvent>::Channel +=
            UIPopupActionEvent(PopupType::InGameUI, PopupAction::Show, true, true);
        Frame();
        for (int i = 0; i < 4; ++i) {
            const glm::vec2 centre =
                hud->Resources()[static_cast<std::size_t>(i)].Icon->GetRectTransform().ScreenRect().Center();
            const glm::vec3 ndc = world.State->LevelViewState.CurrencyUICoords[i];
            // Maps 0 to the screen size onto -1 to 1: on a width of 1080, a centre at 540 gives 0
            // and one at 810 gives 0.5.
            EXPECT_NEAR(ndc.x, 2.0f * centre.x / static_cast<float>(screen.x) - 1.0f, 1e-4f) << i;
            EXPECT_NEAR(ndc.y, 2.0f * centre.y / static_cast<float>(screen.y) - 1.0f, 1e-4f) << i;
            EXPECT_EQ(ndc.z, 0.95f);
        }
        // The counters sit in the top bar, from left to right.
        EXPECT_LT(world.State->LevelViewState.CurrencyUICoords[0].x,
                  world.State->LevelViewState.CurrencyUICoords[3].x);
        // 0.8 in these coordinates is 90% of the screen height, since 2 * 0.9 - 1 = 0.8.
        EXPECT_GT(world.State->LevelViewState.CurrencyUICoords[0].y, 0.8f);
    }
}

TEST_F(InGameUITest, EventsUpdateCountersStoreButtonAndLevel) {
    battle().Resources[0] = 5;
    battle().Resources[2] = 9;  // changed but not listed: not redrawn
    // Gold is listed twice to show that a repeat does not disturb its counter.
    PushUpdate({CurrencyType::Gold, CurrencyType::Gold});
    PushUpdate({CurrencyType::Keys});
    // Entering and leaving a shop in one frame still leaves the button up.
    ChannelBus<Events::UIShopStatusUpdateEvent>::Channel += Events::UIShopStatusUpdateEvent{true};
    ChannelBus<Events::UIShopStatusUpdateEvent>::Channel += Events::UIShopStatusUpdateEvent{false};
    battle().IslandId = 4;
    battle().KeyGemsCondition = 4;
    ChannelBus<Events::UIRefreshLevelEvent>::Channel += Events::UIRefreshLevelEvent{};
    ChannelBus<Events::UIRefreshLevelEvent>::Channel += Events::UIRefreshLevelEvent{};
    Frame();
    EXPECT_EQ(Counter(CurrencyType::Gold), "5");
    EXPECT_EQ(Counter(CurrencyType::Gems), "0");
    EXPECT_TRUE(hud->StoreButton()->GetGameObject().ActiveSelf());
    EXPECT_EQ(hud->GetTransform()
                  .Find("LevelPanel/LevelLabel")
                  ->GetGameObject()
                  .GetComponent<Engine::UI::Text>()
                  ->GetText(),
              "Level: 5");
    // Both refresh events were taken in the one frame; none is left to refresh the level again
    // later.
    EXPECT_FALSE(ChannelHelper::CanDrain(ChannelBus<Events::UIRefreshLevelEvent>::Channel));

    ChannelBus<Events::UIShopStatusUpdateEvent>::Channel += Events::UIShopStatusUpdateEvent{false};
    Frame();
    EXPECT_FALSE(hud->StoreButton()->GetGameObject().ActiveSelf());

    // The handler is invoked directly, so it runs although the button is hidden.
    hud->StoreButton()->OnClick().Invoke();
    EXPECT_TRUE(ChannelHelper::CanDrain(ChannelBus<Events::UIStoreClickEvent>::Channel));
    // The pause button asks for the pause screen over the HUD.
    hud->GetTransform()
        .Find("PauseButton")
        ->GetGameObject()
        .GetComponent<Engine::UI::Button>()
        ->OnClick()
        .Invoke();
    // Pulled before another frame, because the UI system reads this same channel and would act on
    // the request.
    const auto request = ChannelHelper::Pull(ChannelBus<UIPopupActionEvent>::Channel);
    ASSERT_TRUE(request.HasValue);
    EXPECT_EQ(request.Value.Type, PausePopup::ScreenType);
    EXPECT_EQ(request.Value.Action, PopupAction::Show);
}

TEST_F(InGameUITest, BouncesFollowTheCurveAreDebouncedAndRestart) {
    const auto bounce = [] {
        ChannelBus<Events::UIPlayBounceResourceEvent>::Channel +=
            Events::UIPlayBounceResourceEvent{CurrencyType::Gold};
    };
    bounce();
    bounce();  // read next frame, too soon after the first
    // A frame of 0 s reads the first request without moving the clock, so the icon is sampled at
    // age 0 of the curve.
    Frame(0.0f);
    ASSERT_EQ(hud->Bounces().Length(), 1);
    const float firstStart = hud->Bounces()[0].StartTime;
    EXPECT_FLOAT_EQ(IconScale(CurrencyType::Gold), 1.0f) << "the curve starts at 1";
    Frame(0.1f);  // 0.1 s < 0.12 s delay: the second request is dropped
    EXPECT_EQ(hud->Bounces()[0].StartTime, firstStart);
    EXPECT_GT(IconScale(CurrencyType::Gold), 1.1f);
    EXPECT_FALSE(ChannelHelper::CanDrain(ChannelBus<Events::UIPlayBounceResourceEvent>::Channel));

    // 0.1 + 0.05 = 0.15 s since the first start, past the 0.12 s delay, so the next request is
    // accepted.
    Frame(0.05f);
    bounce();  // 0.15 s after the start: restarts from the curve's beginning
    Frame(0.0f);
    // Still one entry: the running bounce is restarted, not joined by a second one for the same
    // icon.
    ASSERT_EQ(hud->Bounces().Length(), 1);
    EXPECT_GT(hud->Bounces()[0].StartTime, firstStart);
    EXPECT_FLOAT_EQ(IconScale(CurrencyType::Gold), 1.0f);

    Frame(0.1f);
    Frame(0.1f);
    Frame(0.11f);  // past the 0.3 s duration
    // The finished bounce is removed and the icon goes back to scale 1, so no stretched size is
    // left behind.
    EXPECT_EQ(hud->Bounces().Length(), 0);
    EXPECT_FLOAT_EQ(IconScale(CurrencyType::Gold), 1.0f);
}

TEST_F(InGameUITest, TheArrowLeadsToTheTeleportOnceEveryKeyIsCollected) {
    battle().LevelEndPoint = {0.0f, 0.0f, 30.0f};
    Frame();
    EXPECT_FALSE(battle().PortalPoint.HasValue) << "1 key of 3";

    // Three keys meet the KeyGemsCondition of 3 from SetUp. The portal point is set in this same
    // frame, while the arrow still waits out its delay.
    battle().Resources[3] = 3;
    Frame();
    ASSERT_TRUE(battle().PortalPoint.HasValue);
    EXPECT_EQ(battle().PortalPoint.Value, battle().LevelEndPoint);
    EXPECT_FALSE(hud->PortalArrow()->Enabled()) << "a moment later";

    for (float waited = 0.0f; waited < InGameUI::PortalArrowDelay; waited += 0.1f)
        Frame(0.1f);  // frame times are capped at 0.1 s
    EXPECT_TRUE(hud->PortalArrow()->Enabled());
    // Straight ahead: the arrow sits at the top of its plane, unturned.
    const glm::vec2 ahead = hud->PortalArrow()->GetRectTransform().AnchoredPosition();
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_GT(ahead.y, 0.0f);

    // Teleport minus player is (0 - 30, 30 - 30) = (-30, 0) in x and z, which the arrow's plane
    // shows as left.
    battle().ActivePlayerPtr().Position = {30.0f, 0.0f, 30.0f};  // teleport to the left (-x)
    Frame();
    const glm::vec2 left = hud->PortalArrow()->GetRectTransform().AnchoredPosition();
    EXPECT_NEAR(left.y, 0.0f, 1e-3f);
    EXPECT_LT(left.x, 0.0f);
    // The unturned arrow points along +y, so rotating that axis gives the direction of its tip.
    const glm::vec3 tip = hud->PortalArrow()->GetTransform().Rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(tip.x, -1.0f, 1e-5f) << "turned to point left";

    // The tip points where the teleport lies, behind the player too.
    const struct {
        glm::vec3 Player;
        // Teleport minus player, normalised, with world x as x and world z as y. In the third row
        // (0 + 20, 30 - 50) = (20, -20) becomes (0.707, -0.707). The four positions are all more
        // than 5 units from the teleport, outside the range where the arrow hides.
        glm::vec2 Tip;
    } bearings[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f}},                    // ahead
        {{0.0f, 0.0f, 60.0f}, {0.0f, -1.0f}},                  // straight behind
        {{-20.0f, 0.0f, 50.0f}, {0.70710677f, -0.70710677f}},  // behind, to the right
        {{-30.0f, 0.0f, 30.0f}, {1.0f, 0.0f}},                 // right
    };
    for (const auto& b : bearings) {
        battle().ActivePlayerPtr().Position = b.Player;
        Frame();
        const glm::vec3 turned = hud->PortalArrow()->GetTransform().Rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
        EXPECT_NEAR(turned.x, b.Tip.x, 1e-5f) << b.Player.x << ", " << b.Player.z;
        EXPECT_NEAR(turned.y, b.Tip.y, 1e-5f) << b.Player.x << ", " << b.Player.z;
    }

    // The offset (-3, 3) is sqrt(18), about 4.24 units long, so the arrow hides although the keys
    // are still held.
    battle().ActivePlayerPtr().Position = {3.0f, 0.0f, 27.0f};  // within 5 units
    Frame();
    EXPECT_FALSE(hud->PortalArrow()->Enabled());
}

}  // namespace
}  // namespace Tessel::Pellow::UI
