/*
 * Tests how the player moves, turns and aims, mostly by calling the battle system's static steps
 * on a standalone battle state. Stick input reaches movement through PlayerMovementInfo, which the
 * tests either write directly or fill by running the input system on a queued joystick event.
 * Movement then updates position, speed, facing and the bonus speed. The last test runs input,
 * movement and process systems together over a full global state, to show which of them depend on
 * the game phase.
 */
#include "game/systems/battle/BattleSystem.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/base/Time.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "game/GlobalState.h"
#include "game/db/DbLoader.h"
#include "game/db/DbManager.h"
#include "game/events/CompleteSleepPrepareProcessEvent.h"
#include "game/events/ForceViewAtPointEvent.h"
#include "game/events/UIJoystickInputEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/battle/InputSystem.h"
#include "game/systems/processes/PlayerProcessSystem.h"
#include "game/view/PlayerViewBase.h"
#include "tests/game/systems/battle/BattleFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Framework::ChannelBus;
using Framework::ChannelHelper;
using Testing::BattleFixture;

// Row 0 is nearest the camp; the bridge leads onto its middle patch.
const std::vector<std::string> Rows = {
    ".#.",
    "##.",
    "###",
};

// Turns a rotation into the direction it faces, with +z as the unrotated forward, so that facings
// can be compared as vectors.
glm::vec3 Forward(glm::quat rotation) {
    return rotation * glm::vec3(0.0f, 0.0f, 1.0f);
}

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Writes the stick record directly, without the input system: the direction in x and y, and the
// squared deflection in z. A deflection of zero means no steering.
void Steer(BattleState& battle, glm::vec2 unit, float deflectionSq = 1.0f) {
    battle.PlayerMovementInfo[0] = glm::vec3(unit.x, unit.y, deflectionSq);
}

TEST(BattleSystem, MovementMovesStopsOrPushesBackByWhatLiesAhead) {
    // Moved takes the full step, Stayed leaves the position as it was, and PushedBack ends behind
    // the start. For the camp rim case the target is z 17.1, at a squared distance of 98.01 from
    // the camp centre and so within 100. The point at 16.6 gives 108.16 and stops the player.
    enum class Outcome { Moved, Stayed, PushedBack };
    const struct {
        const char* Name;
        glm::vec3 Start;
        glm::vec2 Stick;
        Outcome Expected;
    } cases[] = {
        {"inside the camp", {-0.45f, 0.0f, 27.0f}, {1.0f, 0.0f}, Outcome::Moved},
        {"from patch to patch", {-0.45f, 0.0f, 49.0f}, {0.0f, 1.0f}, Outcome::Moved},
        // The target is still walkable but the point half a unit further on is not.
        {"camp rim ahead", {-0.45f, 0.0f, 17.4f}, {0.0f, -1.0f}, Outcome::Stayed},
        {"cell without a patch ahead", {1.0f, 0.0f, 47.5f}, {1.0f, 0.0f}, Outcome::Stayed},
        {"beyond the last row", {-0.45f, 0.0f, 53.0f}, {0.0f, 1.0f}, Outcome::Stayed},
        {"beyond the last column", {5.0f, 0.0f, 51.5f}, {1.0f, 0.0f}, Outcome::Stayed},
        {"before the first column", {-6.0f, 0.0f, 47.5f}, {-1.0f, 0.0f}, Outcome::Stayed},
        {"outside every walkable area", {20.0f, 0.0f, 27.0f}, {1.0f, 0.0f}, Outcome::PushedBack},
    };
    constexpr float Dt = 0.05f;
    constexpr float MoveSpeed = 6.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        BattleFixture f;
        f.SpawnField(Rows, 1);
        f.Battle.ActivePlayerParamsPtr().MoveSpeed = MoveSpeed;
        f.ThePlayer().Position = c.Start;
        Steer(f.Battle, c.Stick);

        BattleSystem::HandleMovement(f.Battle, Dt);

        const glm::vec3 step = glm::vec3(c.Stick.x, 0.0f, c.Stick.y) * (Dt * MoveSpeed);
        const glm::vec3 target = c.Start + step;
        // The push grows with the frame time. Here the step is 0.3 and the factor 0.05 * 200.35 =
        // 10.0175, so a start at x 20 goes to 20.3 and then back by about 3.005, ending near
        // 17.295.
        const glm::vec3 expected = c.Expected == Outcome::Moved    ? target
                                   : c.Expected == Outcome::Stayed ? c.Start
                                                                   : target - step * (Dt * 200.35f);
        ExpectNear(f.ThePlayer().Position, expected);
        // Velocity follows the stick and not the distance covered, so it is 1 even when the player
        // is held in place or pushed back.
        EXPECT_EQ(f.ThePlayer().Velocity, 1.0f);
    }
}

TEST(BattleSystem, PlayerWalksFromTheBridgeIntoTheFieldAndBackToTheCamp) {
    BattleFixture f;
    f.SpawnField(Rows, 1);
    f.Battle.ActivePlayerParamsPtr().MoveSpeed = 6.0f;
    Player& player = f.ThePlayer();
    player.Position = {-0.45f, 0.0f, 38.0f};
    constexpr float Dt = 1.0f / 60.0f;
    const float step = Dt * 6.0f;

    // Every frame must move the full step: a stall would mean a gap in the walkable area.
    auto walk = [&](float dirZ, int frames) {
        for (int i = 0; i < frames; ++i) {
            const float before = player.Position.z;
            Steer(f.Battle, {0.0f, dirZ});
            BattleSystem::HandleMovement(f.Battle, Dt);
            ASSERT_NEAR(player.Position.z - before, dirZ * step, 1e-4f)
                << "frame " << i << " at z " << before;
        }
    };
    // Each step is 0.1, so 80 frames lead from z 38 to 46, past the entrance patch centre at 43.5.
    // The 150 frames back end at 31, beyond the bridge's camp end at 35.
    walk(1.0f, 80);  // over the field's edge at z 41.54 onto the entrance patch
    EXPECT_GT(player.Position.z, f.CellCentre(1, 0).z);
    walk(-1.0f, 150);  // back over the bridge into the camp
    EXPECT_NEAR(player.Position.z, 38.0f + (80 - 150) * step, 1e-2f);
    EXPECT_LT(player.Position.z, 35.0f);
}

TEST(BattleSystem, BonusSpeedBurnsOutAndAddsToTheStep) {
    BattleFixture f;
    PlayerParams& params = f.Battle.ActivePlayerParamsPtr();
    params.MoveSpeed = 3.0f;
    params.BonusSpeed = 2.0f;
    f.ThePlayer().Position = {-0.45f, 0.0f, 27.0f};
    Steer(f.Battle, {1.0f, 0.0f});

    // The step uses the bonus after this frame's burn-out.
    BattleSystem::HandleMovement(f.Battle, 0.1f);
    EXPECT_FLOAT_EQ(params.BonusSpeed, 2.0f - 0.0105f);
    EXPECT_NEAR(f.ThePlayer().Position.x, -0.45f + 0.1f * (3.0f + 1.9895f), 1e-5f);

    // 2.0 / 0.105 = 19.05 s: at 60 frames per second that is 1142.9 frames.
    f.ThePlayer().Position = {-0.45f, 0.0f, 27.0f};
    // The stick is released, so the player stays put while the bonus goes on burning. The burn-out
    // depends on time and not on movement.
    Steer(f.Battle, {0.0f, 0.0f}, 0.0f);
    params.BonusSpeed = 2.0f;
    for (int i = 0; i < 1142; ++i)
        BattleSystem::HandleMovement(f.Battle, 1.0f / 60.0f);
    EXPECT_GT(params.BonusSpeed, 0.0f);
    EXPECT_LT(params.BonusSpeed, 0.0025f);
    // Each frame burns 0.105 / 60 = 0.00175. After 1142 frames about 0.0015 is left, less than one
    // frame's share, so this call must stop at exactly zero instead of going negative.
    BattleSystem::HandleMovement(f.Battle, 1.0f / 60.0f);
    EXPECT_EQ(params.BonusSpeed, 0.0f);
    for (int i = 0; i < 100; ++i)
        BattleSystem::HandleMovement(f.Battle, 1.0f / 60.0f);
    EXPECT_EQ(params.BonusSpeed, 0.0f);
}

TEST(BattleSystem, WithoutAStickThePlayerStandsAndSettlesOnItsFacing) {
    BattleFixture f;
    f.Battle.ActivePlayerParamsPtr().MoveSpeed = 6.0f;
    Player& player = f.ThePlayer();
    player.Position = {-0.45f, 0.0f, 27.0f};
    // Starts at a nonzero speed so that the drop to 0 below is a visible effect of the missing
    // stick.
    player.Velocity = 1.0f;
    const glm::quat east = Engine::Math::LookRotation({1.0f, 0.0f, 0.0f});
    player.RawRotation = east;

    InputSystem::HandleInput(f.Battle);  // nothing queued
    // RawRotation is the goal and Rotation follows it. The share covered is 5.5 * 0.1 = 0.55,
    // which is 49.5 of the 90 degrees and leaves 40.5.
    BattleSystem::HandleMovement(f.Battle, 0.1f);

    EXPECT_EQ(player.Position, glm::vec3(-0.45f, 0.0f, 27.0f));
    EXPECT_EQ(player.Velocity, 0.0f);
    EXPECT_EQ(player.RawRotation, east);
    // The fresh record's zero rotation reads as facing +z; rate 5.5 over 0.1 s covers 55 % of the
    // 90-degree turn, and the result is still a rotation.
    EXPECT_NEAR(Engine::Math::Angle(player.Rotation, east), 40.5f, 0.05f);
    EXPECT_NEAR(glm::length(player.Rotation), 1.0f, 1e-5f);

    // A record that never had any facing stays a valid rotation too.
    f.ThePlayer().Rotation = f.ThePlayer().RawRotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
    BattleSystem::HandleMovement(f.Battle, 0.1f);
    // glm's constructor takes w first, so this is the identity. Normalizing an all-zero quaternion
    // would divide by zero, which is why movement needs a fallback here.
    EXPECT_EQ(player.Rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST(BattleSystem, SteeringFacesTheStickAtOnceWithSpeedFromTheDeflection) {
    BattleFixture f;
    f.Battle.ActivePlayerParamsPtr().MoveSpeed = 6.0f;
    Player& player = f.ThePlayer();
    player.Position = {-0.45f, 0.0f, 27.0f};

    ChannelBus<Events::UIJoystickInputEvent>::Channel += Events::UIJoystickInputEvent{{0.0f, -0.5f}};
    InputSystem::HandleInput(f.Battle);
    BattleSystem::HandleMovement(f.Battle, 1.0f / 60.0f);

    // The stick is half deflected, and 0.5 squared is 0.25. The distance checked below is still
    // the full 6 / 60 = 0.1.
    EXPECT_EQ(player.Velocity, 0.25f);
    ExpectNear(Forward(player.RawRotation), {0.0f, 0.0f, -1.0f});
    ExpectNear(Forward(player.Rotation), {0.0f, 0.0f, -1.0f});
    // Full speed whatever the deflection: the deflection is the figure's animation speed only.
    EXPECT_NEAR(player.Position.z, 27.0f - 0.1f, 1e-5f);
}

TEST(BattleSystem, ForcedTurnFacesThePointOneEventPerFrame) {
    const struct {
        glm::vec2 Point;
        glm::vec3 Forward;
    } cases[] = {
        {{0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
        {{1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{-3.0f, -4.0f}, {-0.6f, 0.0f, -0.8f}},
    };
    // The player stands at the origin, so each point is also the direction to face. For (-3, -4)
    // the length is 5, which gives (-0.6, -0.8).
    BattleFixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Point.x << ", " << c.Point.y);
        ChannelBus<Events::ForceViewAtPointEvent>::Channel += Events::ForceViewAtPointEvent{c.Point};
        BattleSystem::HandleForcePlayerRotationEvent(f.Battle);
        ExpectNear(Forward(f.ThePlayer().RawRotation), c.Forward);
    }

    ChannelBus<Events::ForceViewAtPointEvent>::Channel += Events::ForceViewAtPointEvent{{1.0f, 0.0f}};
    ChannelBus<Events::ForceViewAtPointEvent>::Channel += Events::ForceViewAtPointEvent{{0.0f, 1.0f}};
    BattleSystem::HandleForcePlayerRotationEvent(f.Battle);
    // The earlier event decides the facing, and the later one stays queued for the next call.
    ExpectNear(Forward(f.ThePlayer().RawRotation), {1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(ChannelHelper::CanDrain(ChannelBus<Events::ForceViewAtPointEvent>::Channel));
}

TEST(BattleSystem, ForcedTurnToThePlayersOwnPositionKeepsTheCurrentFacing) {
    BattleFixture f;
    Player& player = f.ThePlayer();
    const glm::quat facing = Engine::Math::LookRotation({1.0f, 0.0f, 1.0f});
    // Rotation and RawRotation start out different, so the test can tell which of them is kept.
    // The point equals the player's position and gives no direction, so the goal becomes the
    // facing currently shown.
    player.Rotation = facing;
    player.RawRotation = Engine::Math::LookRotation({-1.0f, 0.0f, 0.0f});

    ChannelBus<Events::ForceViewAtPointEvent>::Channel += Events::ForceViewAtPointEvent{{0.0f, 0.0f}};
    BattleSystem::HandleForcePlayerRotationEvent(f.Battle);
    Steer(f.Battle, {0.0f, 0.0f}, 0.0f);
    BattleSystem::HandleMovement(f.Battle, 0.1f);

    EXPECT_EQ(player.RawRotation, facing);
    EXPECT_LT(Engine::Math::Angle(player.Rotation, facing), 0.01f);
}

TEST(BattleSystem, FireParamsHoldTheViewsShotOnceAndNothingWithoutAView) {
    BattleFixture f;
    Engine::Scene scene;
    Engine::GameObject& go = scene.CreateGameObject("Player");
    // A quarter turn about x carries the object's own +y axis onto world +z, the shot direction
    // expected below.
    go.GetTransform().SetPositionAndRotation({1.0f, 2.0f, 3.0f},
                                             Engine::Math::AngleAxis(90.0f, {1.0f, 0.0f, 0.0f}));
    auto& view = go.AddComponent<View::PlayerViewBase>();
    LevelViewState viewState;
    viewState.PlayerView = &view;

    // Running twice shows that the lists are refilled and not appended to: the length stays 1 in
    // the second frame.
    for (int frame = 0; frame < 2; ++frame) {
        BattleSystem::RefreshFireParams(f.Battle, viewState);
        ASSERT_EQ(f.Battle.FireStartPositions.Length(), 1);
        ASSERT_EQ(f.Battle.FireDirections.Length(), 1);
    }
    const auto [start, direction] = view.ShootData();
    EXPECT_EQ(f.Battle.FireStartPositions[0], start);
    EXPECT_EQ(f.Battle.FireDirections[0], direction);
    ExpectNear(direction, {0.0f, 0.0f, 1.0f});

    // The view state is not reset after the object is destroyed. The refresh has to notice that
    // the view is gone and empty both lists, or the last shot's values would linger.
    scene.Destroy(&go);
    BattleSystem::RefreshFireParams(f.Battle, viewState);
    EXPECT_EQ(f.Battle.FireStartPositions.Length(), 0);
    EXPECT_EQ(f.Battle.FireDirections.Length(), 0);
}

// The three systems over a whole global state: the stick and the process watch run in every phase,
// movement only in play.
class PlayerSystemsInPhases : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets");
        _db = DbLoader::LoadConfiguration(_scene, _prefabs, _problems);
        ASSERT_NE(_db, nullptr) << _problems.ToString();
    }

    Engine::Scene _scene;
    // Built from _scene, so it must stay declared after it.
    Engine::PrefabLoader _prefabs{_scene};
    Engine::Problems _problems;
    std::unique_ptr<DbManager> _db;
};

TEST_F(PlayerSystemsInPhases, OnlyPlayMovesThePlayer) {
    GlobalState state({}, {}, *_db, {}, {});
    BattleState& battle = state.BattleState;
    battle.CollisionInfo.Camp = {{0.0f, 0.0f}, 100.0f};
    battle.ActivePlayerParamsPtr().MoveSpeed = 6.0f;
    state.MaxProcessVelocity = 0.5f;
    InputSystem input;
    BattleSystem movement;
    PlayerProcessSystem processes;
    // Input runs first because movement reads the stick record it fills, and the process check
    // comes last. At a speed of 6, a frame of 0.05 s moves the player by 0.3.
    auto frame = [&](glm::vec2 stick) {
        Engine::Time::Advance(0.05f);
        ChannelBus<Events::UIJoystickInputEvent>::Channel += Events::UIJoystickInputEvent{stick};
        input.Refresh(state);
        movement.Refresh(state);
        processes.Refresh(state);
    };

    state.Phase = GamePhase::SleepAnimation;
    battle.ActiveProcess = Corvane::Core::Option<PlayerProcessDescription>(
        PlayerProcessDescription({0.0f, 0.0f}, 1.0f, 0.0f, 0.01f, ProcessType::SleepPreparation));
    frame({1.0f, 0.0f});
    // The stick was recorded and the process finished with its event, yet the position is
    // unchanged: in this phase movement alone is skipped.
    EXPECT_EQ(battle.PlayerMovementInfo[0], glm::vec3(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(battle.ActivePlayerPtr().Position, glm::vec3(0.0f));
    EXPECT_FALSE(battle.ActiveProcess.HasValue);
    EXPECT_TRUE(ChannelHelper::CanDrain(ChannelBus<Events::CompleteSleepPrepareProcessEvent>::Channel));

    state.Phase = GamePhase::BattleProgress;
    frame({1.0f, 0.0f});
    EXPECT_NEAR(battle.ActivePlayerPtr().Position.x, 0.3f, 1e-5f);
    EXPECT_EQ(battle.ActivePlayerPtr().Velocity, 1.0f);
    // The state is a local that is released by hand. The checks above are EXPECTs, so a failed one
    // still lets the test get here.
    state.Dispose();
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
