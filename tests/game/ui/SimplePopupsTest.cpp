// The tap and button screens, and the pause screen, through the popup manager on the shipped content.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/base/Time.h"
#include "engine/haptics/HeadlessHaptics.h"
#include "game/events/TutorialClickedEvent.h"
#include "game/events/UIRestartClickEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/ui/UISystem.h"
#include "game/ui/LevelCompletePopup.h"
#include "game/ui/LevelRestartPopup.h"
#include "game/ui/PausePopup.h"
#include "game/ui/StartPopup.h"
#include "tests/game/ui/UITestWorld.h"

namespace Tessel::Pellow::UI {
namespace {

using Framework::ChannelBus;
using Framework::ChannelHelper;

// Drives the popup screens through a UISystem over the shipped configuration and checks what they
// do to the time scale, sound, vibration and event channels. A test queues show and hide requests
// on a channel, calls Refresh so the system handles them, then acts as the player by calling
// pointer handlers or a button's OnClick. Time, the audio pause, haptics and the channels are
// reached statically and so outlive a single test, while gtest builds a new world and system for
// each one.
class SimplePopupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed load leaves State null, so this fatal check has to come before the dereference
        // below; gtest then skips the test body.
        ASSERT_TRUE(world.Loaded());
        system.Init(*world.State);
    }
    PopupBase* Show(PopupType type) {
        ChannelBus<UIPopupActionEvent>::Channel += UIPopupActionEvent(type, PopupAction::Show, true, false);
        system.Refresh(*world.State);
        return system.Find(type);
    }
    void Hide(PopupType type) {
        ChannelBus<UIPopupActionEvent>::Channel += UIPopupActionEvent(type, PopupAction::Hide, false, false);
        system.Refresh(*world.State);
    }
    // No lookup is checked, so the path, taken from the popup's own transform, must name an
    // existing object that carries a Button.
    static Engine::UI::Button* ButtonAt(PopupBase* popup, const char* path) {
        return popup->GetTransform().Find(path)->GetGameObject().GetComponent<Engine::UI::Button>();
    }
    static int Drain(const auto& channel) {
        const int count = channel.Events().Count();
        ChannelHelper::Flush(channel);
        return count;
    }

    // Declared before the system, so it is destroyed after it and the state the system was
    // initialised with stays alive until then.
    Testing::UITestWorld world;
    Systems::UISystem system;
};

TEST_F(SimplePopupsTest, StartPopupHoldsPlayUntilOneTouchPerShow) {
    auto* start = dynamic_cast<StartPopup*>(Show(StartPopup::ScreenType));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f) << "the level waits behind the screen";
    EXPECT_FALSE(Engine::AudioListener::Paused());
    const auto& clicked = ChannelBus<Events::TutorialClickedEvent>::Channel;
    // The touch counts as it comes down; its click and further touches do nothing more.
    start->OnPointerDown({});
    start->OnPointerClick({});
    start->OnPointerDown({});
    // All three calls came before the next Refresh, so the count of 1 instead of 3 has to come
    // from the popup's own guard, not from the system having hidden it.
    EXPECT_EQ(Drain(clicked), 1);
    system.Refresh(*world.State);
    EXPECT_FALSE(start->Active()) << "the screen takes itself away";
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);

    // A new show arms the screen again, and here a click with no touch before it must count by
    // itself. The pointer from the first show is used again, so the popup object has to survive
    // being hidden.
    Show(StartPopup::ScreenType);
    start->OnPointerClick({});
    EXPECT_EQ(Drain(clicked), 1);
}

// Two screens hold the time scale at 0 here. A pause screen that simply wrote 1 on closing would
// start the level behind the start screen; sound is held by the pause screen alone, so it comes
// back at once.
TEST_F(SimplePopupsTest, APauseOverTheStartScreenResumesOnlyWhenBothAreGone) {
    auto* start = dynamic_cast<StartPopup*>(Show(StartPopup::ScreenType));
    ASSERT_NE(start, nullptr);
    PausePopup::RequestShow();  // the window lost the focus at the start screen
    system.Refresh(*world.State);
    auto* pause = dynamic_cast<PausePopup*>(system.Find(PausePopup::ScreenType));
    ASSERT_NE(pause, nullptr);
    pause->OnPointerClick({});
    system.Refresh(*world.State);
    EXPECT_FALSE(pause->Active());
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f) << "still held by the start screen";
    EXPECT_FALSE(Engine::AudioListener::Paused()) << "the music plays on the start screen";
    start->OnPointerDown({});
    system.Refresh(*world.State);
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
}

TEST_F(SimplePopupsTest, RestartClicksAreDebouncedInRealTime) {
    PopupBase* popup = Show(PopupType::LevelRestart);
    ASSERT_NE(dynamic_cast<LevelRestartPopup*>(popup), nullptr);
    Engine::UI::Button* restart = ButtonAt(popup, "Panel/RestartButton");
    const auto& clicks = ChannelBus<Events::UIRestartClickEvent>::Channel;
    Engine::Time::SetTimeScale(0.0f);  // game time stopped: the debounce still runs on real time
    restart->OnClick().Invoke();       // the first click after a show counts, even at time 0
    Engine::Time::Advance(0.1f);
    Engine::Time::Advance(0.1f);
    Engine::Time::Advance(0.1f);
    restart->OnClick().Invoke();  // 0.3 s later
    EXPECT_EQ(Drain(clicks), 1);
    // Six more steps put the next click 0.9 s after the accepted one and 0.6 s after the refused
    // one.
    for (int i = 0; i < 6; ++i)
        Engine::Time::Advance(0.1f);
    restart->OnClick().Invoke();  // 0.6 s after the last accepted one
    EXPECT_EQ(Drain(clicks), 1);

    // Hidden, the button is disarmed.
    Hide(PopupType::LevelRestart);
    EXPECT_EQ(restart->OnClick().ListenerCount(), 0);
}

TEST_F(SimplePopupsTest, LevelCompleteCaptionAndNextButton) {
    PopupBase* popup = Show(PopupType::LevelResult);
    auto* complete = dynamic_cast<LevelCompletePopup*>(popup);
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(popup->GetTransform()
                  .Find("Panel/Title")
                  ->GetGameObject()
                  .GetComponent<Engine::UI::Text>()
                  ->GetText(),
              "Level 1 Complete");
    // Moves real time on after the show, so a time stored at the show would be 0.1 s short and
    // only one taken at the click can match.
    Engine::Time::Advance(0.1f);
    ButtonAt(popup, "Panel/NextButton")->OnClick().Invoke();
    EXPECT_FLOAT_EQ(complete->LastClickTime(), Engine::Time::RealTimeSinceStartup());
}

class PausePopupTest : public SimplePopupsTest {
protected:
    void SetUp() override {
        SimplePopupsTest::SetUp();
        // SetCurrent takes ownership, so this raw pointer is valid only until TearDown clears the
        // current haptics and must not be deleted here.
        haptics = new Engine::HeadlessHaptics(true);
        Engine::Haptics::SetCurrent(std::unique_ptr<Engine::Haptics>(haptics));
        Engine::Haptics::Current().SetEnabled(true);  // as the vibration system does at start-up
    }
    void TearDown() override {
        Engine::Haptics::SetCurrent(nullptr);
        // The pause flag is global; a test that ends with the pause screen still up would
        // otherwise pass it on to the next one.
        Engine::AudioListener::SetPause(false);
    }
    Engine::HeadlessHaptics* haptics = nullptr;
};

TEST_F(PausePopupTest, StopsTimeAndSoundUntilATapResumes) {
    ChannelBus<UIPopupActionEvent>::Channel +=
        UIPopupActionEvent(PopupType::InGameUI, PopupAction::Show, true, true);
    PausePopup::RequestShow();  // as the HUD's pause button and the host's focus loss do
    system.Refresh(*world.State);
    auto* pause = dynamic_cast<PausePopup*>(system.Find(PausePopup::ScreenType));
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(system.Find(PopupType::InGameUI)->Active()) << "the pause screen opens over the HUD";
    EXPECT_TRUE(Engine::AudioListener::Paused());

    const float before = Engine::Time::GameTime();
    Engine::Time::Advance(0.1f);
    system.Refresh(*world.State);
    EXPECT_EQ(Engine::Time::GameTime(), before);

    // The host gives its own time scale back when it regains the focus; the pause screen holds.
    Engine::Time::SetTimeScale(1.0f);
    // The scale is 1 until this call, so the screen must set 0 again while it stays open, not just
    // once when shown.
    system.Refresh(*world.State);
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);

    pause->OnPointerClick({});
    system.Refresh(*world.State);
    EXPECT_FALSE(pause->Active());
    EXPECT_FALSE(Engine::AudioListener::Paused());
    Engine::Time::Advance(0.1f);
    EXPECT_GT(Engine::Time::GameTime(), before);
}

TEST_F(PausePopupTest, SwitchesSilenceMusicEffectsAndVibrationApart) {
    Engine::GameObject& sources = world.Scene.CreateGameObject("Sources");
    Engine::AudioSource& music = sources.AddComponent<Engine::AudioSource>();
    Engine::AudioSource& effects = world.Scene.CreateGameObject("Sfx").AddComponent<Engine::AudioSource>();
    // The fixture's state has no audio sources, so the mute switches need a second state with real
    // ones, effects before music. Only pauseSystem is refreshed in this test, so it alone serves
    // the requests below.
    GlobalState state({}, world.Canvas, *world.Db, &effects, &music);
    Systems::UISystem pauseSystem;
    pauseSystem.Init(state);
    PausePopup::RequestShow();
    pauseSystem.Refresh(state);
    PopupBase* popup = pauseSystem.Find(PausePopup::ScreenType);
    ASSERT_NE(popup, nullptr);
    const auto label = [&](const char* row) {
        return popup->GetTransform()
            .Find((std::string("Panel/") + row + "/Switch/State").c_str())
            ->GetGameObject()
            .GetComponent<Engine::UI::Text>()
            ->GetText();
    };

    ButtonAt(popup, "Panel/Music/Switch")->OnClick().Invoke();
    EXPECT_TRUE(music.Mute());
    EXPECT_FALSE(effects.Mute());
    EXPECT_TRUE(Engine::Haptics::Current().Enabled());
    EXPECT_EQ(label("Music"), "Off");
    EXPECT_EQ(label("Sound"), "On");

    ButtonAt(popup, "Panel/Sound/Switch")->OnClick().Invoke();
    ButtonAt(popup, "Panel/Vibration/Switch")->OnClick().Invoke();
    EXPECT_TRUE(effects.Mute());
    EXPECT_FALSE(Engine::Haptics::Current().Enabled());

    // Kept after resuming, and shown as they are at the next pause.
    ChannelBus<UIPopupActionEvent>::Channel +=
        UIPopupActionEvent(PausePopup::ScreenType, PopupAction::Hide, false, false);
    pauseSystem.Refresh(state);
    EXPECT_TRUE(music.Mute() && effects.Mute());
    PausePopup::RequestShow();
    pauseSystem.Refresh(state);
    EXPECT_EQ(label("Vibration"), "Off");
    ButtonAt(popup, "Panel/Music/Switch")->OnClick().Invoke();
    EXPECT_FALSE(music.Mute());
    // The system's disposal takes the state, so it has to run before the state's own.
    pauseSystem.Dispose(state);
    state.Dispose();
}

}  // namespace
}  // namespace Tessel::Pellow::UI
