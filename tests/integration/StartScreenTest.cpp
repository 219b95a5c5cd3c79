// The start screen in the running game: it shows over the first level at start, the level waits
// behind it with the music playing, and the first touch starts play wherever it lands, also on a
// spot where a HUD button lies underneath.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/input/VirtualJoystickPointer.h"
#include "game/ui/PausePopup.h"
#include "game/ui/StartPopup.h"
#include "tests/integration/HeadlessGameFixture.h"

namespace Tessel::Pellow::Testing {
namespace {

class StartScreenTest : public HeadlessGameFixture {
protected:
    // Holds the game for a while, then touches where the HUD's pause button lies under the screen.
    glm::vec2 StartTouch() override {
        shownAtStart = Shown(UI::StartPopup::ScreenType) != nullptr;
        const float gameTime = Engine::Time::GameTime();
        const GamePhase phase = Phase();
        Run(120);
        heldBehind =
            Engine::Time::GameTime() == gameTime && Phase() == phase && Phase() == GamePhase::FieldObserve;
        musicWhileHeld = !Engine::AudioListener::Paused();
        UI::PopupBase* hud = Popups().Find(UI::PopupType::InGameUI);
        return hud != nullptr ? CentreOf(*Child(*hud, "PauseButton")) : glm::vec2(0.0f);
    }

    bool shownAtStart = false;
    bool heldBehind = false;
    bool musicWhileHeld = false;
};

TEST_F(StartScreenTest, HoldsTheFirstLevelUntilATouchAnywhereStartsPlay) {
    EXPECT_TRUE(shownAtStart);
    EXPECT_TRUE(heldBehind) << "the fly-over waits behind the start screen";
    EXPECT_TRUE(musicWhileHeld);
    // The set-up ran the fly-over to its end after the touch.
    EXPECT_EQ(Phase(), GamePhase::BattleProgress);
    EXPECT_EQ(Shown(UI::StartPopup::ScreenType), nullptr);
    EXPECT_EQ(Shown(UI::PausePopup::ScreenType), nullptr) << "the touch went to the start screen only";
    EXPECT_GT(Engine::Time::TimeScale(), 0.0f);
}

// The game started from the keyboard: the direction keys that dismiss the screen stay held, and the
// figure walks once the screen is gone, without a second press.
class StartScreenFromKeysTest : public HeadlessGameFixture {
protected:
    glm::vec2 StartTouch() override {
        using Key = Engine::VirtualJoystickPointer::Key;
        Engine::VirtualJoystickPointer keys;  // as the desktop and web hosts drive it
        keys.SetKey(Key::Down, true);
        keys.SetKey(Key::Left, true);
        const glm::vec3 before = PlayerPosition();
        for (int frame = 0; frame < 240 && !walked; ++frame) {
            keys.Update(glm::vec2(Screen), &Engine::PointerQueue::Push);
            host.RunFrame();
            walked = PlayerPosition() != before;
            screenGone = Shown(UI::StartPopup::ScreenType) == nullptr;
        }
        keys.ReleaseAll();
        keys.Update(glm::vec2(Screen), &Engine::PointerQueue::Push);
        host.RunFrame();
        // The fixture's own touch lands on the open camp.
        return {Screen.x * 0.5f, Screen.y * 0.3f};
    }

    bool walked = false;
    bool screenGone = false;
};

TEST_F(StartScreenFromKeysTest, AHeldDirectionKeyWalksOnceTheScreenIsGone) {
    EXPECT_TRUE(screenGone);
    EXPECT_TRUE(walked) << "the keys that started the game steer the figure";
    EXPECT_EQ(Shown(UI::PausePopup::ScreenType), nullptr);
}

}  // namespace
}  // namespace Tessel::Pellow::Testing
