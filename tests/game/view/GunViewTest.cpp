/*
 * Checks how a gun prepares its flame, where it fires from, and how its emitters are switched.
 * Init records the emitters' local positions, and switching then either restores those positions
 * or lifts the emitters far above them, so Init has to come first. The space bar toggles a second
 * flag that keeps the emitters in place even when the gun is switched off.
 */
#include "game/view/GunView.h"

#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>

#include "engine/input/Keyboard.h"
#include "engine/scene/Scene.h"
#include "tests/game/view/ViewTestSupport.h"

namespace Tessel::Pellow::View {
namespace {

using Testing::ViewScene;

// Both emitters are children of the turned and shifted Aim, so their local positions differ from
// their positions relative to the gun.
constexpr const char* GunJson = R"({
  "name": "Gun",
  "components": [{"type": "GunView", "_container": "Flame", "_emitters": ["Aim/E0", "Aim/E1"], "_aim": "Aim"}],
  "children": [
    {"name": "Aim", "position": [0, 0, 0.5], "rotation": [90, 0, 0],
     "children": [{"name": "E0"}, {"name": "E1", "position": [0, 0.25, 0]}]},
    {"name": "Flame", "position": [0, 0, 1], "components": [{"type": "FluidFlame"}]}
  ]
})";

bool NearGun(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-5f));
}

TEST(GunView, InitTurnsTheFlameTowardTheCameraAndRecordsTheEmitters) {
    ViewScene s;
    GunView& gun = s.Spawn<GunView>("Gun", GunJson);
    Engine::Transform& camera = s.Scene.CreateGameObject("Camera").GetTransform();
    gun.Init(&camera);
    EXPECT_EQ(gun.Container()->ProjectionSource().Get(), &camera);
    EXPECT_EQ(gun.Container()->ProjectionMode(), Engine::FluidProjectionMode::CopySourceOrientation);
    ASSERT_EQ(gun.EmitterPositions().size(), 2u);
    // The record holds the position local to Aim: E1 gives (0, 0.25, 0), without Aim's own 0.5
    // along z.
    EXPECT_TRUE(NearGun(gun.EmitterPositions()[1], {0, 0.25f, 0}));
}

TEST(GunView, WithoutAContainerThereIsNothingToSwitch) {
    ViewScene s;
    GunView& gun = s.Spawn<GunView>(
        "Bare",
        R"({"name": "Bare", "components": [{"type": "GunView", "_emitters": ["E"]}], "children": [{"name": "E"}]})");
    gun.Init(nullptr);
    // Init records nothing when there is no container, even though this gun has an emitter.
    // SwitchState must therefore cope with fewer recorded positions than emitters.
    EXPECT_TRUE(gun.EmitterPositions().empty());
    gun.SwitchState(false);
    EXPECT_TRUE(NearGun(gun.Emitters()[0]->LocalPosition(), {0, 0, 0})) << "an unrecorded emitter stays put";
    // Without a muzzle the fire starts at the gun and goes along its up axis.
    gun.GetTransform().SetPosition({1, 2, 3});
    const auto [position, direction] = gun.ShootData();
    EXPECT_TRUE(NearGun(position, {1, 2, 3}));
    EXPECT_TRUE(NearGun(direction, {0, 1, 0}));
}

TEST(GunView, TheFlameParksItsEmittersHighUpUnlessOnOrAutoEnabled) {
    struct Case {
        bool On;
        bool AutoEnable;
        bool Parked;
    };
    const Case cases[] = {
        {false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "on " << c.On << ", auto " << c.AutoEnable);
        ViewScene s;
        GunView& gun = s.Spawn<GunView>("Gun", GunJson);
        gun.Init(nullptr);
        if (c.AutoEnable) {
            // The press takes effect during the scene update. The keyboard is cleared afterwards
            // so that the held key does not leak into later cases.
            Engine::Keyboard::SetKeyDown(Engine::Key::Space, true);
            s.Scene.Update();
            Engine::Keyboard::Clear();
        }
        ASSERT_EQ(gun.AutoEnable(), c.AutoEnable);
        gun.SwitchState(!c.On);  // from the opposite state, so each case proves its own move
        gun.SwitchState(c.On);
        // The expected place is the recorded position plus a lift along y, and the lift is zero
        // unless both flags are off.
        const glm::vec3 lift = c.Parked ? glm::vec3(0, GunView::EmitterParkHeight, 0) : glm::vec3(0);
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_TRUE(NearGun(gun.Emitters()[i]->LocalPosition(), gun.EmitterPositions()[i] + lift)) << i;
    }
}

TEST(GunView, TheSpaceBarFlipsAutoEnableOncePerPress) {
    ViewScene s;
    GunView& gun = s.Spawn<GunView>("Gun", GunJson);
    // Update must run before EndFrame, because the gun has to see the press before the frame's key
    // state is closed.
    auto frame = [&] {
        s.Scene.Update();
        Engine::Keyboard::EndFrame();
    };
    Engine::Keyboard::SetKeyDown(Engine::Key::Space, true);
    frame();
    EXPECT_TRUE(gun.AutoEnable());
    frame();  // still held: no new press
    EXPECT_TRUE(gun.AutoEnable());
    // Releasing and pressing again between two updates counts as a new press, so the flag flips
    // back to off.
    Engine::Keyboard::SetKeyDown(Engine::Key::Space, false);
    Engine::Keyboard::SetKeyDown(Engine::Key::Space, true);
    frame();
    EXPECT_FALSE(gun.AutoEnable());
}

}  // namespace
}  // namespace Tessel::Pellow::View
