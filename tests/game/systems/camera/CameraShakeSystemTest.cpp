/*
 * Checks the life of a camera shake: how it is requested, how long it runs and where a repeated
 * one begins. Requests go through a static channel that Refresh reads but does not empty, so the
 * tests flush it themselves, as the end of a frame would. The shake's state lives in the global
 * state, and its offset is added to CameraPosition when the camera's transform is set.
 */
#include "game/systems/camera/CameraShakeSystem.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "game/events/PlayCameraShakeEvent.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Framework::ChannelBus;
using Framework::ChannelHelper;
using Testing::CampFixture;

void RequestShake() {
    ChannelBus<Events::PlayCameraShakeEvent>::Channel += Events::PlayCameraShakeEvent{};
}

TEST(CameraShakeSystem, RequestsOfOneFrameStartOneShakeThatEndsAtItsDuration) {
    CampFixture f;
    const CameraSetup& setup = *f.Level.Db->CameraSetup().BattleSetup;
    f.State.CameraPosition = {1.0f, 10.0f, -5.0f};
    CameraShakeSystem shake;

    RequestShake();
    RequestShake();
    Engine::Time::Advance(CampFixture::FrameTime);
    shake.Refresh(f.State);

    const CameraShake& s = f.State.CameraShake;
    ASSERT_TRUE(s.Active);
    EXPECT_FLOAT_EQ(s.LocalTime, CampFixture::FrameTime);  // one frame in, from the start
    // The duration varies within a range: x is its lower bound, y its upper.
    EXPECT_GE(s.Duration, setup.ShakeDuration().x);
    EXPECT_LE(s.Duration, setup.ShakeDuration().y);
    EXPECT_NEAR(glm::length(s.Offset), setup.ShakeAmount(), 1e-5f);
    // The shipped curve starts at full weight.
    const glm::vec3 shaken = f.Level.Camera->GetTransform().Position();
    EXPECT_NEAR(glm::length(shaken - (f.State.CameraPosition + s.Offset)), 0.0f, 1e-4f);
    // Left for the frame clear.
    EXPECT_TRUE(ChannelHelper::CanDrain(ChannelBus<Events::PlayCameraShakeEvent>::Channel));
    ChannelHelper::Flush(ChannelBus<Events::PlayCameraShakeEvent>::Channel);

    // Starts at 1 because one frame has already run. The cap of 1000 keeps a shake that never ends
    // from hanging the test.
    int frames = 1;
    while (f.State.CameraShake.Active && frames < 1000) {
        Engine::Time::Advance(CampFixture::FrameTime);
        shake.Refresh(f.State);
        ++frames;
    }
    EXPECT_FALSE(f.State.CameraShake.Active);
    EXPECT_GE(f.State.CameraShake.LocalTime, f.State.CameraShake.Duration);
    // The shake must stop on the first frame that reaches its duration. With 0.41 s, frame 25 ends
    // it at about 0.417 s, and the 24 frames before it make 0.4 s, still within the duration.
    EXPECT_LE(static_cast<float>(frames - 1) * CampFixture::FrameTime, f.State.CameraShake.Duration);

    // Over: the camera stays where the follow puts it.
    f.Level.Camera->GetTransform().SetPosition({7.0f, 8.0f, 9.0f});
    shake.Refresh(f.State);
    EXPECT_EQ(f.Level.Camera->GetTransform().Position(), glm::vec3(7.0f, 8.0f, 9.0f));
}

TEST(CameraShakeSystem, ARequestDuringOrAfterAShakeStartsPartWayIntoTheNewOne) {
    const struct {
        // The new start is the fractional part of twice the old progress: 0.75 gives 1.5, so 0.5;
        // 1.2 gives 2.4, so 0.4.
        float Progress;  // of the previous shake
        float NewStart;  // of the new one
    } cases[] = {{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 0.0f}, {0.75f, 0.5f}, {1.0f, 0.0f}, {1.2f, 0.4f}};
    CampFixture f;
    const CameraSetup& setup = *f.Level.Db->CameraSetup().BattleSetup;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Progress);
        CameraShake shake{{0.0f, 0.0f, 0.0f}, c.Progress * 0.4f, 0.4f, c.Progress < 1.0f};
        CameraShakeSystem::InitShake(shake, setup);
        EXPECT_TRUE(shake.Active);
        EXPECT_NEAR(shake.LocalTime, c.NewStart * shake.Duration, 1e-5f);
    }
}

TEST(CameraShakeSystem, TheTeleportStartShakesTheCameraOnce) {
    CampFixture f;
    CameraShakeSystem shake;
    // No request is pushed here; the phase alone has to start the shake.
    f.State.Phase = GamePhase::TeleportAwait;
    Engine::Time::Advance(CampFixture::FrameTime);
    shake.Refresh(f.State);
    ASSERT_TRUE(f.State.CameraShake.Active);
    ChannelHelper::Flush(ChannelBus<Events::PlayCameraShakeEvent>::Channel);

    Engine::Time::Advance(CampFixture::FrameTime);
    shake.Refresh(f.State);
    // Two frames of local time show that the second Refresh in the same phase continued the shake.
    EXPECT_FLOAT_EQ(f.State.CameraShake.LocalTime, 2.0f * CampFixture::FrameTime);
    EXPECT_FALSE(ChannelHelper::CanDrain(ChannelBus<Events::PlayCameraShakeEvent>::Channel));
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
