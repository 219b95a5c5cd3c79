// The debug overlay: the three-finger tap that toggles it on touch screens, and, over frames of real
// play, a panel naming the slowest systems and updates with the frame time and allocations.
#include "app/DebugOverlay.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/WebMainSupport.h"
#include "engine/input/Keyboard.h"
#include "engine/jobs/Memory.h"
#include "engine/ui/Text.h"
#include "game/ui/PausePopup.h"
#include "tests/integration/HeadlessGameFixture.h"
#include "tests/integration/SteadyPlay.h"

namespace {

using Engine::PointerEvent;
using Engine::PointerEventType;
using Tessel::Pellow::App::DebugOverlay;
using Tessel::Pellow::App::ThreeFingerTap;

struct Touch {
    PointerEventType Type;
    int Id;
    glm::vec2 At;
    float Time;
};

// What the UI got, as "D1 M1 U1 X1" (down, move, up, cancel, and the pointer).
std::string Describe(const std::vector<PointerEvent>& events) {
    std::string text;
    for (const PointerEvent& e : events) {
        if (!text.empty()) text += ' ';
        text += "DMUX"[static_cast<int>(e.Type)];
        text += std::to_string(e.PointerId);
    }
    return text;
}

TEST(ThreeFingerTap, CountsOnlyAQuickStillTapOfThreeFingersTogetherAndKeepsThemFromTheUI) {
    const auto down = [](int id, float t) {
        return Touch{PointerEventType::Down, id, {100.f * id, 300.f}, t};
    };
    const auto up = [](int id, float t) { return Touch{PointerEventType::Up, id, {100.f * id, 300.f}, t}; };
    const auto drag = [](int id, float dx, float t) {
        return Touch{PointerEventType::Drag, id, {100.f * id + dx, 300.f}, t};
    };
    struct Case {
        const char* Name;
        std::vector<Touch> Touches;
        bool Tap;
        const char* Forwarded;
    };
    const Case cases[] = {
        {"three down, three up",
         {down(1, 0), down(2, 0), down(3, 0.05f), up(1, 0.2f), up(2, 0.2f), up(3, 0.25f)},
         true,
         "D1 D2 X1 X2"},
        {"a little jitter is still a tap",
         {down(1, 0), down(2, 0), down(3, 0), drag(1, 30.f, 0.1f), up(1, 0.2f), up(2, 0.2f), up(3, 0.2f)},
         true,
         "D1 D2 X1 X2"},
        {"two fingers",
         {down(1, 0), drag(1, 30.f, 0.05f), down(2, 0), up(1, 0.1f), up(2, 0.1f)},
         false,
         "D1 M1 D2 U1 U2"},
        {"four fingers",
         {down(1, 0), down(2, 0), down(3, 0), down(4, 0), up(1, 0.1f), up(2, 0.1f), up(3, 0.1f), up(4, 0.1f)},
         false,
         "D1 D2 X1 X2"},
        {"held too long",
         {down(1, 0), down(2, 0), down(3, 0), up(1, 0.9f), up(2, 0.9f), up(3, 0.9f)},
         false,
         "D1 D2 X1 X2"},
        {"one finger drags away",
         {down(1, 0),
          down(2, 0),
          down(3, 0),
          drag(2, 100.f, 0.1f),
          up(1, 0.2f),
          {PointerEventType::Up, 2, {300.f, 300.f}, 0.2f},
          up(3, 0.2f)},
         false,
         "D1 D2 X1 X2"},
        {"a finger still down",
         {down(1, 0), down(2, 0), down(3, 0), up(1, 0.1f), up(2, 0.1f)},
         false,
         "D1 D2 X1 X2"},
        {"not together: the third comes late",
         {down(1, 0), down(2, 0.1f), down(3, 0.5f), up(1, 0.6f), up(2, 0.6f), up(3, 0.6f)},
         false,
         "D1 D2 D3 U1 U2 U3"},
        {"a thumb steering since before keeps steering",
         {down(1, 0), down(2, 2.f), down(3, 2.f), drag(1, 50.f, 2.05f), down(4, 2.05f), up(2, 2.2f),
          up(3, 2.2f), up(4, 2.2f), drag(1, 60.f, 2.3f), up(1, 3.f)},
         true,
         "D1 D2 D3 M1 X2 X3 M1 U1"},
        {"mouse and keyboard pointers pass",
         {down(0, 0), down(1000, 0), down(1, 0), down(2, 0), up(0, 0.1f), up(1000, 0.1f), up(1, 0.1f),
          up(2, 0.1f)},
         false,
         "D0 D1000 D1 D2 U0 U1000 U1 U2"},
    };
    for (const Case& c : cases) {
        ThreeFingerTap tap;
        std::vector<PointerEvent> forwarded;
        const Engine::PointerQueue::Handler forward = [&](const PointerEvent& e) { forwarded.push_back(e); };
        int taps = 0;
        for (const Touch& t : c.Touches)
            taps += tap.Feed(PointerEvent{t.Type, t.Id, t.At}, t.Time, forward) ? 1 : 0;
        EXPECT_EQ(taps, c.Tap ? 1 : 0) << c.Name;
        EXPECT_EQ(Describe(forwarded), c.Forwarded) << c.Name;
    }
}

TEST(DebugOverlay, ShowsTheSlowestSystemsAndUpdatesOfRealPlay) {
    // No finger on the joystick: the tap below is the only touch.
    Tessel::Pellow::Testing::SteadyPlay play({.Workers = 0, .Walk = false});
    std::string error;
    ASSERT_TRUE(play.Start(&error)) << error;
    auto& overlay = play.Scene().CreateGameObject("DebugOverlay").AddComponent<DebugOverlay>();
    uint64_t draws = 0;
    overlay.Attach(play.Game(), [&] { return draws; });
    // Past the level's first frames, which fill pools and grow lists.
    for (int i = 0; i < 300; ++i)
        play.Frame();
    EXPECT_FALSE(overlay.Visible()) << "off until asked for";

    // F3, as the desktop host reports it.
    Engine::Keyboard::SetKeyDown(Engine::Key::F3, true);
    play.Frame();
    Engine::Keyboard::SetKeyDown(Engine::Key::F3, false);
    ASSERT_TRUE(overlay.Visible());
    // The frame that showed the panel built it, with far more draws than play makes: not counted.
    draws += 500;
    double firstDraws = -1.0;
    for (int i = 0; i < 90; ++i) {
        draws += 12;
        play.Frame();
        if (firstDraws < 0.0 && overlay.Refreshes() == 1) firstDraws = overlay.Stats().DrawCalls;
    }
    EXPECT_NEAR(firstDraws, 12.0, 0.5) << "the first refresh counts only frames of play";
    const auto& stats = overlay.Stats();
    EXPECT_GE(overlay.Refreshes(), 2);
    EXPECT_GT(stats.FrameMs, 0.0);
    EXPECT_NEAR(stats.DrawCalls, 12.0, 0.5);
    // Steady play allocates nothing, and neither does the overlay's own refresh of its panel.
    EXPECT_EQ(stats.Allocations, 0.0) << stats.Describe();
    ASSERT_EQ(stats.Slowest.size(), static_cast<size_t>(DebugOverlay::ShownEntries));
    for (size_t i = 1; i < stats.Slowest.size(); ++i)
        EXPECT_GE(stats.Slowest[i - 1].second, stats.Slowest[i].second) << "slowest first";
    // Systems by their names and component updates by their types, side by side.
    bool system = false, update = false;
    for (const auto& [name, us] : stats.Slowest) {
        const bool isUpdate = name.size() > 7 && name.compare(name.size() - 7, 7, ".Update") == 0;
        update = update || isUpdate;
        system = system || (!isUpdate && name.find("System") != std::string::npos);
    }
    EXPECT_TRUE(system && update) << stats.Describe();
    const auto* text = overlay.GetGameObject().GetComponentInChildren<Engine::UI::Text>();
    ASSERT_NE(text, nullptr) << "the panel's label";
    EXPECT_EQ(text->GetText(), stats.Describe());
    EXPECT_NE(stats.Describe().find("frame "), std::string::npos);
    EXPECT_EQ(stats.Describe().find("DebugOverlay"), std::string::npos) << "the measuring is not the game";
    // The web page's status hook reads the same numbers.
    const auto status = nlohmann::json::parse(
        Tessel::Pellow::App::WebStatusJson(play.Game(), {.Drawable = {390, 844}, .Frames = 100}, &overlay));
    EXPECT_TRUE(status["debugOverlay"].get<bool>());
    EXPECT_NEAR(status["overlay"]["draws"].get<double>(), 12.0, 0.5);
    EXPECT_EQ(status["overlay"]["allocs"].get<double>(), 0.0);
    EXPECT_EQ(status["overlay"]["refreshes"].get<int>(), overlay.Refreshes());

    // A page hidden for a while, right after a refresh: the host says its loop stood still, and the
    // gap is no frame (counted, it alone would end the next period as one frame of 600 ms).
    const auto nextRefresh = [&] {
        const int from = overlay.Refreshes();
        for (int i = 0; i < 40 && overlay.Refreshes() == from; ++i)
            play.Frame();
        return overlay.Refreshes() > from;
    };
    ASSERT_TRUE(nextRefresh());
    overlay.RestartCounting();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_TRUE(nextRefresh());
    EXPECT_LT(overlay.Stats().FrameMs, 300.0) << "the hidden time counted as a frame";

    // A page that calls in between frames (the browser test reads the status hook four times a
    // second) allocates, but in no frame: the host counts those, and the panel shows them apart. Blocks
    // the host does not claim are the frames' own.
    uint64_t between = 0;
    overlay.SetBetweenFramesCounter([&] { return between; });
    for (const bool claimed : {true, false}) {
        ASSERT_TRUE(nextRefresh());
        const int from = overlay.Refreshes();
        for (int i = 0; i < 40 && overlay.Refreshes() == from; ++i) {
            for (int block = 0; block < 5; ++block)
                Engine::Memory::Free(
                    Engine::Memory::Allocate(64, 16, Engine::Allocator::Persistent, "Status"),
                    Engine::Allocator::Persistent);
            if (claimed) between += 5;
            play.Frame();
        }
        ASSERT_GT(overlay.Refreshes(), from);
        const auto& after = overlay.Stats();
        EXPECT_DOUBLE_EQ(after.Allocations, claimed ? 0.0 : 5.0) << after.Describe();
        EXPECT_DOUBLE_EQ(after.AllocationsBetween, claimed ? 5.0 : 0.0) << after.Describe();
        EXPECT_EQ(after.Describe().find("between") != std::string::npos, claimed) << after.Describe();
    }
    overlay.SetBetweenFramesCounter({});

    // A draw the start-up had not prepared its shader for is a hitch in play: the panel says so, and
    // says nothing while there is none.
    uint64_t late = 0;
    overlay.SetLateShaderCounter([&] { return late; });
    for (const uint64_t count : {uint64_t{0}, uint64_t{3}}) {
        late = count;
        ASSERT_TRUE(nextRefresh());
        EXPECT_EQ(overlay.Stats().LateShaderStates, count);
        EXPECT_EQ(overlay.Stats().Describe().find("late shaders 3") != std::string::npos, count == 3)
            << overlay.Stats().Describe();
        EXPECT_EQ(overlay.Stats().Describe().find("late shaders") != std::string::npos, count > 0);
    }
    overlay.SetLateShaderCounter({});

    // A three-finger tap hides it again.
    for (int id = 1; id <= 3; ++id)
        Engine::PointerQueue::Push({PointerEventType::Down, 10 + id, {100.f * id, 800.f}});
    play.Frame();
    for (int id = 1; id <= 3; ++id)
        Engine::PointerQueue::Push({PointerEventType::Up, 10 + id, {100.f * id, 800.f}});
    play.Frame();
    play.Frame();
    EXPECT_FALSE(overlay.Visible());
    const auto hidden = nlohmann::json::parse(Tessel::Pellow::App::WebStatusJson(
        play.Game(), {.Drawable = {844, 390}, .Frames = 100, .Covered = true}, &overlay));
    EXPECT_FALSE(hidden["debugOverlay"].get<bool>());
    EXPECT_TRUE(hidden["covered"].get<bool>());
    EXPECT_EQ(hidden["drawable"], nlohmann::json::array({844, 390}));
    EXPECT_FALSE(hidden.contains("overlay")) << "no numbers while it is off";
}

}  // namespace

namespace Tessel::Pellow::Testing {
namespace {

class ThreeFingersInPlay : public HeadlessGameFixture {
protected:
    void SetUp() override {
        HeadlessGameFixture::SetUp();
        if (HasFatalFailure()) return;
        overlay = &scene.CreateGameObject("DebugOverlay").AddComponent<DebugOverlay>();
        overlay->Attach(game);
        Run(10);
    }
    glm::vec2 PauseButton() const {
        return CentreOf(*Child(*Popups().Find(UI::PopupType::InGameUI), "PauseButton"));
    }

    DebugOverlay* overlay = nullptr;
};

// The fingers of the gesture land on the joystick's field and on the pause button, one frame after the
// other, and wiggle a little before they lift: the overlay toggles, and the game never sees them.
TEST_F(ThreeFingersInPlay, ToggleTheOverlayWithoutSteeringOrPressingAButton) {
    const glm::vec3 start = PlayerPosition();
    const glm::vec2 fingers[] = {{200.f, 300.f}, PauseButton(), {350.f, 250.f}};
    for (int i = 0; i < 3; ++i) {
        for (int f = 0; f < 3; ++f) {
            Touch(PointerEventType::Down, fingers[f], 5 + f);
            host.RunFrame();
        }
        for (int step = 1; step <= 6; ++step) {
            for (int f = 0; f < 3; ++f)
                Touch(PointerEventType::Drag, fingers[f] + glm::vec2(5.f * static_cast<float>(step), 0.f),
                      5 + f);
            host.RunFrame();
            EXPECT_EQ(PlayerPosition(), start) << "the joystick stays still";
        }
        for (int f = 0; f < 3; ++f)
            Touch(PointerEventType::Up, fingers[f] + glm::vec2(30.f, 0.f), 5 + f);
        Run(3);
        EXPECT_EQ(overlay->Visible(), i != 1);
        EXPECT_EQ(Shown(UI::PausePopup::ScreenType), nullptr) << "the pause button was not pressed";
        EXPECT_EQ(PlayerPosition(), start);
        EXPECT_EQ(Phase(), GamePhase::BattleProgress);
    }

    // Two fingers are an ordinary touch: the first steers, the second presses pause, also under the
    // overlay's panel.
    Touch(PointerEventType::Down, fingers[0], 5);
    Touch(PointerEventType::Down, fingers[1], 6);
    Run(2);
    Touch(PointerEventType::Drag, fingers[0] + glm::vec2(-60.f, -60.f), 5);
    Run(10);
    EXPECT_NE(PlayerPosition(), start);
    Touch(PointerEventType::Up, fingers[1], 6);
    Touch(PointerEventType::Up, fingers[0], 5);
    Run(2);
    EXPECT_NE(Shown(UI::PausePopup::ScreenType), nullptr);
    EXPECT_TRUE(overlay->Visible());
}

}  // namespace
}  // namespace Tessel::Pellow::Testing
