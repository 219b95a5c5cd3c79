/*
 * Checks where the follow camera goes for a given player position, and when it jumps there instead
 * of easing. The fixture puts the field start at z = 40, and the tests move the player around that
 * edge, run Refresh and compare the result with a target computed independently from the camp and
 * battle setups. The first Refresh on a level snaps, so a test of easing has to run one Refresh
 * before it measures. Euler conversion is checked separately because the rotation checks rely on
 * it.
 */
#include "game/systems/camera/CameraFollowSystem.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "game/events/ForcePlaceCameraEvent.h"
#include "game/systems/camera/CameraMath.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Testing::CampFixture;

constexpr glm::vec3 FieldStart{0.0f, 0.0f, 40.0f};

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

struct FollowFixture : CampFixture {
    const CameraSettings& Settings = Level.Db->CameraSetup();

    FollowFixture() {
        // With this mask only the distance along z counts as depth into the field, measured from
        // GridStart.
        Battle.CollisionInfo.GridMask = {0.0f, 0.0f, 1.0f};
        Battle.CollisionInfo.GridStart = FieldStart;
    }

    // Reads the player's position at the moment of the call, so call it after MoveTo. An h of 0
    // gives the camp offset, 1 the battle offset.
    glm::vec3 Target(float h) const {
        return ThePlayer().Position +
               glm::mix(Settings.CampSetup->CameraOffset(), Settings.BattleSetup->CameraOffset(), h);
    }
};

TEST(CameraMath, EulerAnglesTurnAboutZThenXThenY) {
    const glm::vec3 cases[] = {{55.0f, 0.0f, 0.0f}, {30.0f, -70.0f, 15.0f}, {-10.0f, 200.0f, 95.0f}};
    for (const glm::vec3& degrees : cases) {
        const glm::vec3 r = glm::radians(degrees);
        // The rightmost factor of a quaternion product is applied first, hence z, then x, then y.
        const glm::quat expected = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) *
                                   glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                                   glm::angleAxis(r.z, glm::vec3(0, 0, 1));
        const glm::quat actual = CameraMath::EulerToRotation(degrees);
        // q and -q are the same rotation, so the dot product may be 1 or -1; its absolute value
        // accepts both.
        EXPECT_NEAR(glm::abs(glm::dot(actual, expected)), 1.0f, 1e-5f) << degrees.x << " " << degrees.y;
    }
}

TEST(CameraFollowSystem, BlendsFromCampFramingAtTheFieldStartToBattleFramingAtTheBlendDistance) {
    const struct {
        const char* Name;
        float IntoField;  // in units of the blend distance
        float H;
    } cases[] = {
        {"in the camp, before the field", -2.0f, 0.0f},
        {"on the field start", 0.0f, 0.0f},
        {"halfway", 0.5f, 0.5f},
        {"at the blend distance", 1.0f, 1.0f},
        {"deep in the field", 3.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FollowFixture f;
        const CameraSetup& camp = *f.Settings.CampSetup;
        const CameraSetup& battle = *f.Settings.BattleSetup;
        // The 3 units along x must not change the blend. Depth does: half the blend distance gives
        // 0.5, while -2 and 3 blend distances are clamped to 0 and 1.
        f.MoveTo(FieldStart + glm::vec3(3.0f, 0.0f, c.IntoField * f.Settings.BlendDistance));

        EXPECT_NEAR(CameraFollowSystem::BlendFactor(f.State), c.H, 1e-5f);
        CameraFollowSystem().Refresh(f.State);

        // The first frame of a level snaps onto the target.
        ExpectNear(f.State.CameraPosition, f.Target(c.H));
        ExpectNear(f.Level.Camera->GetTransform().Position(), f.Target(c.H));
        const glm::quat expected =
            CameraMath::EulerToRotation(glm::mix(camp.CameraRotation(), battle.CameraRotation(), c.H));
        EXPECT_NEAR(glm::abs(glm::dot(f.Level.Camera->GetTransform().Rotation(), expected)), 1.0f, 1e-5f);
        ASSERT_TRUE(f.State.WorldRenderState.ShadowDistance.has_value());
        EXPECT_NEAR(*f.State.WorldRenderState.ShadowDistance,
                    glm::mix(camp.ShadowDistance(), battle.ShadowDistance(), c.H), 1e-4f);
    }
}

TEST(CameraFollowSystem, EasesTowardTheTargetAndLandsExactlyWhenForcedOrOnANewLevel) {
    FollowFixture f;
    CameraFollowSystem follow;
    f.MoveTo(FieldStart - glm::vec3(0.0f, 0.0f, 5.0f));
    follow.Refresh(f.State);

    const glm::vec3 before = f.State.CameraPosition;
    f.MoveTo(f.ThePlayer().Position + glm::vec3(2.0f, 0.0f, 0.0f));
    Engine::Time::Advance(CampFixture::FrameTime);
    follow.Refresh(f.State);
    // One eased frame covers the fraction speed / 60 of the remaining way, starting from the
    // position held before the player moved.
    const float k = CampFixture::FrameTime * f.Settings.CampSetup->CameraSpeed();
    ExpectNear(f.State.CameraPosition, before + k * (f.Target(0.0f) - before));

    // The player goes from z = 35 to 36, still short of 40, so the expected framing stays the pure
    // camp one.
    f.MoveTo(f.ThePlayer().Position + glm::vec3(-4.0f, 0.0f, 1.0f));
    Framework::ChannelBus<Events::ForcePlaceCameraEvent>::Channel += Events::ForcePlaceCameraEvent{};
    follow.Refresh(f.State);
    ExpectNear(f.State.CameraPosition, f.Target(0.0f));

    f.MoveTo(FieldStart - glm::vec3(0.0f, 0.0f, 12.0f));
    f.Battle.IslandId += 1;
    follow.Refresh(f.State);
    ExpectNear(f.State.CameraPosition, f.Target(0.0f));

    // Outside play the camera belongs to the other systems.
    f.State.Phase = GamePhase::FieldObserve;
    f.MoveTo(f.ThePlayer().Position + glm::vec3(5.0f, 0.0f, 0.0f));
    const glm::vec3 held = f.State.CameraPosition;
    follow.Refresh(f.State);
    ExpectNear(f.State.CameraPosition, held);
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
