// The debug overlay: the three-finger tap that toggles it on touch screens, and, over frames of real
// play, a panel naming the slowest systems and updates with the frame time and allocations.
#include "app/DebugOverlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Keyboard.h"
#include "engine/ui/Text.h"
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

TEST(ThreeFingerTap, CountsOnlyAQuickStillTapOfExactlyThreeFingers) {
    const auto down = [](int id, float t) {
        return Touch{PointerEventType::Down, id, {100.f * id, 300.f}, t};
    };
    const auto up = [](int id, float t) { return Touch{PointerEventType::Up, id, {100.f * id, 300.f}, t}; };
    struct Case {
        const char* Name;
        std::vector<Touch> Touches;
        bool Tap;
    };
    const Case cases[] = {
        {"three down, three up",
         {down(1, 0), down(2, 0), down(3, 0.05f), up(1, 0.2f), up(2, 0.2f), up(3, 0.25f)},
         true},
        {"two fingers", {down(1, 0), down(2, 0), up(1, 0.1f), up(2, 0.1f)}, false},
        {"four fingers",
         {down(1, 0), down(2, 0), down(3, 0), down(4, 0), up(1, 0.1f), up(2, 0.1f), up(3, 0.1f), up(4, 0.1f)},
         false},
        {"held too long", {down(1, 0), down(2, 0), down(3, 0), up(1, 0.9f), up(2, 0.9f), up(3, 0.9f)}, false},
        {"one finger drags away",
         {down(1, 0),
          down(2, 0),
          down(3, 0),
          {PointerEventType::Drag, 2, {200.f, 400.f}, 0.1f},
          up(1, 0.2f),
          {PointerEventType::Up, 2, {200.f, 400.f}, 0.2f},
          up(3, 0.2f)},
         false},
        {"a finger still down", {down(1, 0), down(2, 0), down(3, 0), up(1, 0.1f), up(2, 0.1f)}, false},
    };
    for (const Case& c : cases) {
        ThreeFingerTap tap;
        bool tapped = false;
        for (const Touch& t : c.Touches)
            tapped = tap.Feed(PointerEvent{t.Type, t.Id, t.At}, t.Time) || tapped;
        EXPECT_EQ(tapped, c.Tap) << c.Name;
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
    play.Frame();
    EXPECT_FALSE(overlay.Visible()) << "off until asked for";

    // F3, as the desktop host reports it.
    Engine::Keyboard::SetKeyDown(Engine::Key::F3, true);
    play.Frame();
    Engine::Keyboard::SetKeyDown(Engine::Key::F3, false);
    ASSERT_TRUE(overlay.Visible());
    for (int i = 0; i < 90; ++i) {
        draws += 12;
        play.Frame();
    }
    const auto& stats = overlay.Stats();
    EXPECT_GT(stats.FrameMs, 0.0);
    EXPECT_NEAR(stats.DrawCalls, 12.0, 0.5);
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

    // A three-finger tap hides it again.
    for (int id = 1; id <= 3; ++id)
        Engine::PointerQueue::Push({PointerEventType::Down, 10 + id, {100.f * id, 800.f}});
    play.Frame();
    for (int id = 1; id <= 3; ++id)
        Engine::PointerQueue::Push({PointerEventType::Up, 10 + id, {100.f * id, 800.f}});
    play.Frame();
    play.Frame();
    EXPECT_FALSE(overlay.Visible());
}

}  // namespace
