#include "engine/input/TouchTracker.h"

#include <vector>

#include <gtest/gtest.h>

namespace Engine {
namespace {

struct Recorder {
    std::vector<PointerEvent> Events;
    TouchTracker::Emit Emit() {
        return [this](const PointerEvent& e) { Events.push_back(e); };
    }
};

TEST(TouchTracker, EachFingerKeepsItsOwnPointerUntilItLifts) {
    TouchTracker touches;
    Recorder r;
    touches.Down({0, 71}, {10.f, 20.f}, r.Emit());  // the thumb on the joystick
    touches.Down({0, 5}, {300.f, 40.f}, r.Emit());  // a second finger elsewhere
    touches.Move({0, 5}, {280.f, 40.f}, r.Emit());
    touches.Move({0, 71}, {10.f, 60.f}, r.Emit());
    touches.Up({0, 71}, {10.f, 60.f}, r.Emit());
    touches.Down({0, 9}, {50.f, 50.f}, r.Emit());    // a new finger reuses the freed pointer
    touches.Down({1, 5}, {70.f, 70.f}, r.Emit());    // the same finger id on another device
    touches.Cancel({1, 5}, {75.f, 75.f}, r.Emit());  // taken by the platform: a cancel, no release
    touches.Cancel({1, 5}, {75.f, 75.f}, r.Emit());  // and it is gone
    ASSERT_EQ(r.Events.size(), 8u);
    const struct {
        PointerEventType Type;
        int Id;
        float Y;
    } expected[] = {{PointerEventType::Down, 1, 20.f}, {PointerEventType::Down, 2, 40.f},
                    {PointerEventType::Drag, 2, 40.f}, {PointerEventType::Drag, 1, 60.f},
                    {PointerEventType::Up, 1, 60.f},   {PointerEventType::Down, 1, 50.f},
                    {PointerEventType::Down, 3, 70.f}, {PointerEventType::Cancel, 3, 75.f}};
    for (size_t i = 0; i < r.Events.size(); ++i) {
        EXPECT_EQ(r.Events[i].Type, expected[i].Type) << i;
        EXPECT_EQ(r.Events[i].PointerId, expected[i].Id) << i;
        EXPECT_EQ(r.Events[i].Position.y, expected[i].Y) << i;
    }
}

TEST(TouchTracker, IgnoresFingersItDoesNotTrack) {
    TouchTracker touches;
    Recorder r;
    touches.Move({0, 3}, {1.f, 1.f}, r.Emit());  // pressed before the page had the focus
    touches.Up({0, 3}, {1.f, 1.f}, r.Emit());
    for (int i = 0; i < TouchTracker::MaxTouches + 2; ++i)
        touches.Down({0, 100 + i}, {1.f, 1.f}, r.Emit());
    touches.Down({0, 100}, {2.f, 2.f}, r.Emit());  // repeated press of a finger already down
    touches.Move({0, 100 + TouchTracker::MaxTouches}, {5.f, 5.f}, r.Emit());  // beyond the limit
    EXPECT_EQ(r.Events.size(), static_cast<size_t>(TouchTracker::MaxTouches));
    EXPECT_EQ(touches.ActiveCount(), TouchTracker::MaxTouches);

    r.Events.clear();
    touches.ReleaseAll(r.Emit());
    EXPECT_EQ(r.Events.size(), static_cast<size_t>(TouchTracker::MaxTouches));
    for (const auto& e : r.Events)
        EXPECT_EQ(e.Type, PointerEventType::Up);
    EXPECT_EQ(touches.ActiveCount(), 0);
    r.Events.clear();
    touches.Up({0, 100}, {1.f, 1.f}, r.Emit());  // its real release comes after the host let it go
    EXPECT_TRUE(r.Events.empty());
}

}  // namespace
}  // namespace Engine
