// A frame that took seconds of real time (the process suspended, a debugger break, a swapped-out
// machine) must not move the game by those seconds: the host caps one frame's game time, so a
// player held against the edge of the walkable ground is still on it after the stall.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/base/Time.h"
#include "engine/host/FrameLoop.h"
#include "game/systems/battle/BattleSystem.h"
#include "tests/integration/HeadlessGameFixture.h"

namespace Tessel::Pellow::Testing {
namespace {

class FrameStallTest : public HeadlessGameFixture {
protected:
    static constexpr float HalfFieldCell = 2.0f;  // the shipped field cells are 4 units wide

    bool OnWalkableGround() const {
        const glm::vec3 at = PlayerPosition();
        return Systems::BattleSystem::IsWalkable(Battle(), at, at, glm::vec3(0.0f));
    }
};

TEST_F(FrameStallTest, AStalledFrameNeverCarriesThePlayerOffTheGround) {
    // Thumb down and a full drag to one side, held until the player stands at the camp's edge.
    const struct {
        const char* Name;
        glm::vec2 Direction;
    } sides[] = {{"left", {-1.0f, 0.0f}}, {"right", {1.0f, 0.0f}}, {"down", {0.0f, -1.0f}}};
    for (const auto& side : sides) {
        SCOPED_TRACE(side.Name);
        glm::vec3 last = PlayerPosition();
        int still = 0;
        for (int frame = 0; frame < 1200 && still < 10; ++frame) {
            Steer(side.Direction);
            host.RunFrame();
            still = PlayerPosition() == last ? still + 1 : 0;
            last = PlayerPosition();
        }
        ASSERT_GE(still, 10) << "the player never reached an edge";
        ASSERT_TRUE(OnWalkableGround());

        const glm::vec3 edge = PlayerPosition();
        // Thirty seconds in one frame, the stick still held towards the edge, then normal frames.
        Steer(side.Direction);
        Engine::FrameLoop::Step(scene, 30.0f);
        EXPECT_LE(Engine::Time::DeltaTime(), Engine::FrameLoop::MaxFrameSeconds);
        EXPECT_TRUE(OnWalkableGround()) << "at " << PlayerPosition().x << ", " << PlayerPosition().z;
        // Held against the edge the walk backs off the step; it must stay well inside the cell the
        // player stands in, never a jump across a cell and the wall behind it.
        EXPECT_LT(glm::distance(PlayerPosition(), edge), HalfFieldCell);
        for (int frame = 0; frame < 30; ++frame) {
            Steer(side.Direction);
            host.RunFrame();
        }
        EXPECT_TRUE(OnWalkableGround()) << "at " << PlayerPosition().x << ", " << PlayerPosition().z;
        LiftThumb();
        host.RunFrame();
    }
}

}  // namespace
}  // namespace Tessel::Pellow::Testing
