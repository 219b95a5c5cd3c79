/*
 * Checks the pointer that turns held keys or a gamepad stick into touch-like events for an
 * on-screen joystick. Tests set the input, then call Update with the screen size, which compares
 * the wanted deflection with the running gesture and emits Down, Drag or Up through a callback. A
 * recorder collects those events so each step can be checked on its own. Setting keys or the stick
 * emits nothing by itself; events come out of Update.
 */
#include "engine/input/VirtualJoystickPointer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <glm/geometric.hpp>

using Engine::PointerEvent;
using Engine::PointerEventType;
using Engine::VirtualJoystickPointer;
using Key = VirtualJoystickPointer::Key;

namespace {

// Portrait and with unequal sides, so a fraction taken of the wrong side gives a visibly different
// position.
const glm::vec2 Screen{600.f, 1000.f};

// Events holds what arrived since the last Take, while All keeps the whole history for checks at
// the end of a test.
struct Recorder {
    std::vector<PointerEvent> Events;
    std::vector<PointerEvent> All;
    VirtualJoystickPointer::Emit Emit() {
        // The callback captures this, so the recorder must outlive any callback it hands out and
        // must not be moved meanwhile.
        return [this](const PointerEvent& e) {
            Events.push_back(e);
            All.push_back(e);
        };
    }
    // Swaps in an empty list, so the next Take returns just the events of later updates.
    std::vector<PointerEvent> Take() { return std::exchange(Events, {}); }
};

}  // namespace

TEST(VirtualJoystickPointer, WThenDMovesUpThenUpAndRightAndReleaseEndsTheGesture) {
    VirtualJoystickPointer joystick;  // centre (300, 333.3), radius 150
    Recorder rec;
    const glm::vec2 centre = joystick.CentreFor(Screen);
    const float radius = joystick.RadiusFor(Screen);
    ASSERT_FLOAT_EQ(radius, 150.f);

    joystick.SetKey(Key::Up, true);
    joystick.Update(Screen, rec.Emit());
    auto events = rec.Take();
    // The press lands on the centre, where the joystick places its base, then the deflection follows.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Type, PointerEventType::Down);
    EXPECT_EQ(events[0].Position, centre);
    EXPECT_EQ(events[1].Type, PointerEventType::Drag);
    EXPECT_FLOAT_EQ(events[1].Position.x, centre.x);
    // Up adds to y, so y grows towards the top of the screen.
    EXPECT_FLOAT_EQ(events[1].Position.y, centre.y + radius);

    joystick.Update(Screen, rec.Emit());
    EXPECT_TRUE(rec.Take().empty()) << "unchanged input must not drag again";

    joystick.SetKey(Key::Right, true);
    joystick.Update(Screen, rec.Emit());
    events = rec.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Type, PointerEventType::Drag);
    // Up and Right together give about (106.07, 106.07) for a radius of 150, whose length is again
    // 150.
    const glm::vec2 offset = events[0].Position - centre;
    EXPECT_GT(offset.x, 0.f);
    EXPECT_GT(offset.y, 0.f);
    EXPECT_NEAR(glm::length(offset), radius, 1e-3f) << "a diagonal must not reach further than one key";

    // Both keys must be up before the gesture ends; letting go of one alone would leave a
    // direction to drag to.
    joystick.SetKey(Key::Up, false);
    joystick.SetKey(Key::Right, false);
    joystick.Update(Screen, rec.Emit());
    events = rec.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Type, PointerEventType::Up);
    EXPECT_FALSE(joystick.Active());

    // The whole gesture has to carry one pointer id, or a receiver could not match the drags and
    // the release to the press.
    for (const auto& e : rec.All)
        EXPECT_EQ(e.PointerId, Engine::VirtualJoystickPointerId);
}

TEST(VirtualJoystickPointer, KeyCombinationsGiveUnitOrZeroDirections) {
    // Half the square root of two: each component of a diagonal of length 1.
    const float d = 0.70710678f;
    struct Case {
        std::vector<Key> Held;
        glm::vec2 Expected;
    };
    const Case cases[] = {
        {{Key::Up}, {0.f, 1.f}},
        {{Key::Left}, {-1.f, 0.f}},
        {{Key::Down, Key::Right}, {d, -d}},
        {{Key::Up, Key::Left}, {-d, d}},
        {{Key::Up, Key::Down}, {0.f, 0.f}},  // opposite keys cancel
        {{Key::Up, Key::Down, Key::Right}, {1.f, 0.f}},
        {{Key::Up, Key::Down, Key::Left, Key::Right}, {0.f, 0.f}},
    };
    for (const auto& c : cases) {
        // A fresh joystick for each case, so no key stays held from the one before.
        VirtualJoystickPointer joystick;
        for (Key k : c.Held)
            joystick.SetKey(k, true);
        const glm::vec2 dir = joystick.Direction();
        EXPECT_NEAR(dir.x, c.Expected.x, 1e-6f) << "case with " << c.Held.size() << " keys";
        EXPECT_NEAR(dir.y, c.Expected.y, 1e-6f) << "case with " << c.Held.size() << " keys";
    }
}

TEST(VirtualJoystickPointer, StickHasADeadZoneAndIsRescaledBeyondIt) {
    struct Case {
        glm::vec2 Axes;
        glm::vec2 Expected;
    };
    // Dead zone 0.2: travel t maps to (t - 0.2) / 0.8 along the stick's own direction, at most 1.
    const Case cases[] = {
        {{0.f, 0.f}, {0.f, 0.f}},
        {{0.15f, -0.1f}, {0.f, 0.f}},  // resting noise
        {{0.2f, 0.f}, {0.f, 0.f}},     // the edge of the dead zone still rests
        {{0.6f, 0.f}, {0.5f, 0.f}},
        {{0.f, -1.f}, {0.f, -1.f}},
        {{1.f, 1.f}, {0.70710678f, 0.70710678f}},  // corners of a square stick range stay inside the circle
        {{3.f, 0.f}, {1.f, 0.f}},                  // out-of-range readings are clamped
    };
    // The dead zone is measured on the length of the stick vector, not on each axis. (0.15, -0.1)
    // has length 0.18 and rests, (0.6, 0) gives (0.6 - 0.2) / 0.8 = 0.5, and (1, 1) has length
    // 1.41, which is limited to 1 and leaves 0.707 on each axis.
    for (const auto& c : cases) {
        VirtualJoystickPointer joystick({.StickDeadZone = 0.2f});
        joystick.SetStick(c.Axes);
        const glm::vec2 dir = joystick.Direction();
        EXPECT_NEAR(dir.x, c.Expected.x, 1e-5f) << "axes " << c.Axes.x << ", " << c.Axes.y;
        EXPECT_NEAR(dir.y, c.Expected.y, 1e-5f) << "axes " << c.Axes.x << ", " << c.Axes.y;
    }

    // Inside the dead zone the pointer never goes down.
    VirtualJoystickPointer joystick;
    Recorder rec;
    // The length is about 0.14, which the default dead zone has to swallow.
    joystick.SetStick({0.1f, 0.1f});
    joystick.Update(Screen, rec.Emit());
    EXPECT_TRUE(rec.Take().empty());
}

TEST(VirtualJoystickPointer, StickDragsAsItMovesAndKeysOverrideIt) {
    VirtualJoystickPointer joystick({.Centre = {0.5f, 0.25f}, .Radius = 0.1f, .StickDeadZone = 0.f});
    Recorder rec;
    // Centre and radius are fractions of the screen: 0.5 * 600 = 300, 0.25 * 1000 = 250, and 0.1 *
    // 600 = 60.
    const glm::vec2 centre{300.f, 250.f};
    const float radius = 60.f;

    // With no dead zone half travel stays half, so the drag goes 0.5 * 60 = 30 to the right, to x
    // = 330.
    joystick.SetStick({0.5f, 0.f});
    joystick.Update(Screen, rec.Emit());
    auto events = rec.Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Position, centre);
    EXPECT_FLOAT_EQ(events[1].Position.x, centre.x + 0.5f * radius);

    joystick.SetKey(Key::Down, true);  // a key wins while held
    joystick.Update(Screen, rec.Emit());
    events = rec.Take();
    // A single Drag and no Up or second Down: changing the source of the input keeps the gesture
    // alive.
    ASSERT_EQ(events.size(), 1u);
    // The stick still reads 0.5 to the right, yet x is back at the centre: the key replaces the
    // stick and is not added to it.
    EXPECT_FLOAT_EQ(events[0].Position.x, centre.x);
    EXPECT_FLOAT_EQ(events[0].Position.y, centre.y - radius);

    joystick.SetKey(Key::Down, false);  // and the stick takes over again, same gesture
    joystick.Update(Screen, rec.Emit());
    events = rec.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Type, PointerEventType::Drag);
    EXPECT_FLOAT_EQ(events[0].Position.x, centre.x + 0.5f * radius);
}

TEST(VirtualJoystickPointer, GestureKeepsItsCentreThroughAResizeAndReleaseAllEndsIt) {
    VirtualJoystickPointer joystick;
    Recorder rec;
    joystick.SetKey(Key::Left, true);
    joystick.Update(Screen, rec.Emit());
    // The first event is the press, which lands on the centre, so this is the base position of the
    // gesture.
    const glm::vec2 centre = rec.Take().front().Position;

    // The joystick's base stays where the press landed; moving the centre mid-gesture would read
    // as a sudden deflection.
    joystick.Update(Screen * 2.f, rec.Emit());
    EXPECT_TRUE(rec.Take().empty());

    joystick.ReleaseAll();
    // ReleaseAll takes no callback, so the Up event comes out of the next Update.
    joystick.Update(Screen * 2.f, rec.Emit());
    auto events = rec.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Type, PointerEventType::Up);

    // The next gesture starts at the centre of the new size.
    joystick.SetKey(Key::Left, true);
    joystick.Update(Screen * 2.f, rec.Emit());
    events = rec.Take();
    ASSERT_FALSE(events.empty());
    // The centre is a fraction of the screen, so doubling both sides doubles both coordinates.
    EXPECT_EQ(events[0].Position, centre * 2.f);
}
