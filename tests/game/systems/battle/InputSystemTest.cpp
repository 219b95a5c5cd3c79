/*
 * Checks how queued joystick events become the player's movement info: x and y hold a unit
 * direction, z the squared deflection. PushStick appends to a static channel and HandleInput takes
 * one event per call, so a stick must be pushed before the call meant to see it. With the channel
 * empty, the info falls back to zero.
 */
#include "game/systems/battle/InputSystem.h"

#include <gtest/gtest.h>

#include "game/events/UIJoystickInputEvent.h"
#include "game/framework/ChannelBus.h"
#include "tests/game/systems/battle/BattleFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Framework::ChannelBus;
using Testing::BattleFixture;

void PushStick(glm::vec2 direction) {
    ChannelBus<Events::UIJoystickInputEvent>::Channel += Events::UIJoystickInputEvent{direction};
}

TEST(InputSystem, StickBecomesUnitDirectionAndSquaredDeflection) {
    const struct {
        glm::vec2 Stick;
        glm::vec3 Expected;
    } cases[] = {
        {{1.0f, 0.0f}, {1.0f, 0.0f, 1.0f}},
        {{0.5f, 0.0f}, {1.0f, 0.0f, 0.25f}},
        {{0.0f, -0.5f}, {0.0f, -1.0f, 0.25f}},
        {{0.3f, 0.4f}, {0.6f, 0.8f, 0.25f}},
        // Too small to normalise: no direction, but the deflection is kept as it is.
        {{1e-20f, 0.0f}, {0.0f, 0.0f, 1e-40f}},
    };
    BattleFixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Stick.x << ", " << c.Stick.y);
        PushStick(c.Stick);
        InputSystem::HandleInput(f.Battle);
        const glm::vec3 info = f.Battle.PlayerMovementInfo[0];
        EXPECT_NEAR(info.x, c.Expected.x, 1e-6f);
        EXPECT_NEAR(info.y, c.Expected.y, 1e-6f);
        // Compared in float steps, not by a fixed tolerance: 1e-6 would accept 0 for the 1e-40
        // case. For (0.3, 0.4) the length is 0.5, so z is 0.25.
        EXPECT_FLOAT_EQ(info.z, c.Expected.z);
    }
}

TEST(InputSystem, TakesOneEventPerFrameAndCentresTheStickWithout) {
    BattleFixture f;
    PushStick({1.0f, 0.0f});
    PushStick({0.0f, 0.5f});

    InputSystem::HandleInput(f.Battle);
    EXPECT_EQ(f.Battle.PlayerMovementInfo[0], glm::vec3(1.0f, 0.0f, 1.0f));
    InputSystem::HandleInput(f.Battle);
    EXPECT_EQ(f.Battle.PlayerMovementInfo[0], glm::vec3(0.0f, 1.0f, 0.25f));
    InputSystem::HandleInput(f.Battle);
    EXPECT_EQ(f.Battle.PlayerMovementInfo[0], glm::vec3(0.0f));
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
