// The pause screen in the running game: the HUD's pause button and a lost focus both stop game time
// and the sound, its switches silence music, effects and vibration each on their own, a tap resumes
// play exactly where it stopped, and a thumb held through the pause needs a fresh touch to steer.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/haptics/HeadlessHaptics.h"
#include "game/events/PlayCameraShakeEvent.h"
#include "game/events/PlayVibrationEvent.h"
#include "game/events/StartTeleportAnimationEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/keys/TeleportAnimationSystem.h"
#include "game/ui/PausePopup.h"
#include "tests/integration/HeadlessGameFixture.h"

namespace Tessel::Pellow::Testing {
namespace {

using UI::PausePopup;

class PauseTest : public HeadlessGameFixture {
protected:
    // Down and to the left: the player walks on the open camp below the shops.
    static constexpr glm::vec2 WalkDirection{-0.70710678f, -0.70710678f};

    void BeforeStart() override {
        // The vibration system asks the backend what it supports when the game starts.
        _haptics = new Engine::HeadlessHaptics(true);
        Engine::Haptics::SetCurrent(std::unique_ptr<Engine::Haptics>(_haptics));
    }
    void TearDown() override {
        HeadlessGameFixture::TearDown();
        Engine::Haptics::SetCurrent(nullptr);
        Engine::AudioListener::SetPause(false);
        Engine::Time::SetTimeScale(1.0f);
    }

    static std::string Caption(bool on) { return on ? PausePopup::OnCaption : PausePopup::OffCaption; }
    PausePopup* PauseScreen() const { return dynamic_cast<PausePopup*>(Shown(PausePopup::ScreenType)); }
    Engine::AudioSource& Music() const { return *State().BackgroundAudioSource().Get(); }
    Engine::AudioSource& Effects() const { return *State().AudioSource().Get(); }
    std::string SwitchLabel(const std::string& row) const {
        return TextAt(*PauseScreen(), ("Panel/" + row + "/Switch/State").c_str());
    }
    void TapSwitch(const std::string& row) {
        Tap(CentreOf(*Child(*PauseScreen(), ("Panel/" + row + "/Switch").c_str())));
    }
    // Below the panel, on the dimmed screen.
    void TapBesideThePanel() { Tap({Screen.x * 0.5f, 60.0f}); }
    // Walks with the thumb held down for a few frames; the thumb stays down.
    void Walk(int frames) {
        for (int i = 0; i < frames; ++i) {
            Steer(WalkDirection);
            host.RunFrame();
        }
    }
    // One requested vibration; how many reached the device.
    int Vibrate() {
        Framework::ChannelBus<Events::PlayVibrationEvent>::Channel +=
            Events::PlayVibrationEvent{Systems::VibrationType::Short};
        const auto before = std::count_if(_haptics->Calls().begin(), _haptics->Calls().end(), IsVibration);
        host.RunFrame();
        return static_cast<int>(
            std::count_if(_haptics->Calls().begin(), _haptics->Calls().end(), IsVibration) - before);
    }
    static bool IsVibration(const Engine::HeadlessHaptics::Call& call) {
        return call.Kind == Engine::HeadlessHaptics::CallKind::Vibrate;
    }
    void ExpectFrozen(glm::vec3 position, float gameTime, int frames) {
        const float realTime = Engine::Time::RealTimeSinceStartup();
        for (int i = 0; i < frames; ++i) {
            // The thumb keeps moving on the stick, a little further round each frame.
            Steer(WalkDirection + glm::vec2(0.02f * static_cast<float>(i), 0.0f));
            host.RunFrame();
        }
        EXPECT_EQ(PlayerPosition(), position);
        EXPECT_EQ(Engine::Time::GameTime(), gameTime);
        EXPECT_GT(Engine::Time::RealTimeSinceStartup(), realTime) << "real time goes on";
    }

    Engine::HeadlessHaptics* _haptics = nullptr;
};

TEST_F(PauseTest, ThePauseButtonStopsPlayItsSwitchesSilenceOneThingEachAndATapResumes) {
    Run(30);
    ASSERT_TRUE(Music().IsPlaying()) << "the level's music";
    const glm::vec3 start = PlayerPosition();
    Walk(15);
    ASSERT_NE(PlayerPosition(), start);

    // The thumb stays on the joystick while another finger presses pause.
    Tap(CentreOf(*Child(*Popups().Find(UI::PopupType::InGameUI), "PauseButton")));
    ASSERT_NE(PauseScreen(), nullptr);
    EXPECT_EQ(Phase(), GamePhase::BattleProgress) << "the pause screen stops time, not the level";
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(Engine::AudioListener::Paused());
    EXPECT_FALSE(Music().IsPlaying());
    const glm::vec3 pausedAt = PlayerPosition();
    const float pausedTime = Engine::Time::GameTime();
    ExpectFrozen(pausedAt, pausedTime, 30);

    struct Step {
        const char* Row;
        bool Music, Effects, Vibration;  // on after the tap
    };
    const Step steps[] = {
        {"Music", false, true, true},
        {"Sound", false, false, true},
        {"Vibration", false, false, false},
        {"Music", true, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Row);
        TapSwitch(step.Row);
        EXPECT_EQ(Music().Mute(), !step.Music);
        EXPECT_EQ(Effects().Mute(), !step.Effects);
        EXPECT_EQ(Engine::Haptics::Current().Enabled(), step.Vibration);
        EXPECT_EQ(SwitchLabel("Music"), Caption(step.Music));
        EXPECT_EQ(SwitchLabel("Sound"), Caption(step.Effects));
        EXPECT_EQ(SwitchLabel("Vibration"), Caption(step.Vibration));
    }
    EXPECT_NE(PauseScreen(), nullptr) << "the switches do not resume";
    EXPECT_EQ(PlayerPosition(), pausedAt);

    TapBesideThePanel();
    EXPECT_EQ(PauseScreen(), nullptr);
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(Engine::AudioListener::Paused());
    EXPECT_EQ(PlayerPosition(), pausedAt) << "play resumes where it stopped";
    EXPECT_EQ(Engine::Time::GameTime(), pausedTime);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_FALSE(Music().Mute());
    EXPECT_TRUE(Effects().Mute()) << "the switches hold after the pause";
    EXPECT_EQ(Vibrate(), 0);

    // The thumb held down through the pause let go of the joystick when the screen came: it steers
    // nothing now, and a fresh touch walks on from the same spot.
    Steer(WalkDirection);
    Run(10);
    EXPECT_EQ(PlayerPosition(), pausedAt) << "the held thumb steers no more";
    EXPECT_GT(Engine::Time::GameTime(), pausedTime);
    LiftThumb();
    Run(1);
    Walk(5);
    EXPECT_NE(PlayerPosition(), pausedAt);
    LiftThumb();
}

TEST_F(PauseTest, ALostFocusPausesUntilATapAndTheVibrationSwitchDecidesTheOutput) {
    Run(30);
    EXPECT_EQ(Vibrate(), 1) << "vibration is on at start";
    Walk(15);

    PausePopup::RequestShow();  // as the host does when the window loses the focus
    host.RunFrame();
    ASSERT_NE(PauseScreen(), nullptr);
    EXPECT_TRUE(Engine::AudioListener::Paused());
    const glm::vec3 pausedAt = PlayerPosition();
    const float pausedTime = Engine::Time::GameTime();
    ExpectFrozen(pausedAt, pausedTime, 20);

    // The thumb held since before the pause lifts: it belonged to the joystick, so it is no tap on
    // the pause screen.
    LiftThumb();
    host.RunFrame();
    ASSERT_NE(PauseScreen(), nullptr);

    TapSwitch("Vibration");
    EXPECT_FALSE(Engine::Haptics::Current().Enabled());
    EXPECT_FALSE(Music().Mute());
    EXPECT_FALSE(Effects().Mute());
    TapBesideThePanel();
    ASSERT_EQ(PauseScreen(), nullptr);
    EXPECT_EQ(PlayerPosition(), pausedAt);
    EXPECT_EQ(Engine::Time::GameTime(), pausedTime);
    EXPECT_EQ(Vibrate(), 0) << "switched off";

    // The next focus loss shows the switch as it was left; switched on again, the device vibrates.
    PausePopup::RequestShow();
    host.RunFrame();
    ASSERT_NE(PauseScreen(), nullptr);
    EXPECT_EQ(SwitchLabel("Vibration"), PausePopup::OffCaption);
    TapSwitch("Vibration");
    TapBesideThePanel();
    ASSERT_EQ(PauseScreen(), nullptr);
    EXPECT_EQ(Vibrate(), 1);
}

TEST_F(PauseTest, APauseDuringTheTeleportCountdownHoldsTheNextLevelBackUntilPlayResumes) {
    Run(30);
    const int level = Battle().IslandId;
    // The last key gem was delivered: the teleport counts down before the next level is built.
    Framework::ChannelBus<Events::StartTeleportAnimationEvent>::Channel +=
        Events::StartTeleportAnimationEvent{};
    host.RunFrame();
    ASSERT_EQ(Phase(), GamePhase::TeleportAwait);
    constexpr int FramesPerSecond = 60;
    constexpr int Countdown =
        static_cast<int>(Systems::TeleportAnimationSystem::TeleportDuration * FramesPerSecond);
    const int waited = Countdown / 2;
    Run(waited);

    PausePopup::RequestShow();
    host.RunFrame();
    ASSERT_NE(PauseScreen(), nullptr);
    Run(Countdown * 2);
    EXPECT_EQ(Battle().IslandId, level) << "no level is built behind the pause screen";
    EXPECT_EQ(Phase(), GamePhase::TeleportAwait);

    TapBesideThePanel();
    ASSERT_EQ(PauseScreen(), nullptr);
    // The countdown goes on from where it stopped: what was left of it, give or take a frame.
    const int left = Countdown - waited - 1;
    Run(left - 3);
    EXPECT_EQ(Battle().IslandId, level) << "the countdown did not run on during the pause";
    EXPECT_TRUE(RunUntil([&] { return Battle().IslandId == level + 1; }, 8)) << "nor did it restart";
    EXPECT_EQ(Phase(), GamePhase::BattleProgress);
}

TEST_F(PauseTest, ACameraShakeStandsStillBehindThePauseScreenAndEndsAfterTheResume) {
    Run(30);
    Framework::ChannelBus<Events::PlayCameraShakeEvent>::Channel += Events::PlayCameraShakeEvent{};
    Run(3);
    ASSERT_TRUE(State().CameraShake.Active);
    const Engine::Transform& camera = State().Camera().Get()->GetTransform();
    const glm::vec3 resting = State().CameraPosition;
    ASSERT_NE(camera.Position(), resting) << "shaking";

    PausePopup::RequestShow();
    host.RunFrame();
    ASSERT_NE(PauseScreen(), nullptr);
    // The shake runs before the popups in a frame: it saw the frame that brought the screen.
    host.RunFrame();
    const glm::vec3 pausedAt = camera.Position();
    const float shakeTime = State().CameraShake.LocalTime;
    for (int i = 0; i < 30; ++i) {
        host.RunFrame();
        EXPECT_EQ(camera.Position(), pausedAt) << "frame " << i << " behind the pause screen";
    }
    EXPECT_EQ(State().CameraShake.LocalTime, shakeTime);

    TapBesideThePanel();
    ASSERT_EQ(PauseScreen(), nullptr);
    EXPECT_TRUE(State().CameraShake.Active) << "what was left of the shake plays after the resume";
    EXPECT_TRUE(RunUntil([&] { return !State().CameraShake.Active; }, 120));
}

}  // namespace
}  // namespace Tessel::Pellow::Testing
