/*
 * Checks the two duties of the level-end teleport: computing where each key sits around it, and
 * handing the collected keys back to a shared pool. Slot positions come from one authored offset
 * and rotation, turned about the teleport's vertical axis. Pushed keys stay in the view's own
 * holder until ReleaseKeys empties it into the static pool, where the test inspects them.
 */
#include "game/view/LevelEndTeleportView.h"

#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>

#include "core/pools/PoolFactory.h"
#include "engine/scene/Scene.h"
#include "game/systems/pools/PoolKeys.h"
#include "tests/game/view/ViewTestSupport.h"

namespace Tessel::Pellow::View {
namespace {

using Testing::ViewScene;
using KeyPool = Corvane::Core::PoolFactory::Pool<Systems::LevelEndKeyGemRoot, Engine::Ref<Engine::Transform>>;

constexpr const char* TeleportJson = R"({
  "name": "Teleport",
  "components": [{"type": "LevelEndTeleportView", "_keyPosition": [0, 0.7, 1.2], "_keyRotation": [0, 0, 30]}]
})";

bool NearTeleport(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-5f));
}

TEST(LevelEndTeleportView, KeySlotsGoRoundTheTeleportInQuarterTurns) {
    ViewScene s;
    LevelEndTeleportView& view = s.Spawn<LevelEndTeleportView>("Teleport", TeleportJson);
    // The teleport stands away from the origin, so an offset turned about the world's origin
    // instead of the teleport would be caught.
    view.GetTransform().SetPosition({10, 0, 40});
    const glm::vec3 centre{10, 0, 40};
    const auto [p0, r0] = view.GeneratePositionAndRotation(0);
    const auto [p1, r1] = view.GeneratePositionAndRotation(1);
    const auto [p2, r2] = view.GeneratePositionAndRotation(2);

    EXPECT_TRUE(NearTeleport(p0, centre + glm::vec3(0, 0.7f, 1.2f)));
    EXPECT_TRUE(NearTeleport(p1, centre + glm::vec3(1.2f, 0.7f, 0)))
        << "a quarter turn takes forward to right";
    EXPECT_TRUE(NearTeleport(p2, centre + glm::vec3(0, 0.7f, -1.2f))) << "slot 2 lies opposite slot 0";
    // The key turns with its slot: slot 2's key is slot 0's turned half round.
    const glm::vec3 side = r0 * glm::vec3(1, 0, 0);
    // A half turn about y negates x and z and keeps y: the side (0.866, 0.5, 0) of slot 0 becomes
    // (-0.866, 0.5, 0).
    EXPECT_TRUE(NearTeleport(r2 * glm::vec3(1, 0, 0), {-side.x, side.y, -side.z}));
    // Slot 0 holds the authored turn: 30 degrees about z.
    EXPECT_TRUE(NearTeleport(r0 * glm::vec3(1, 0, 0),
                             {glm::cos(glm::radians(30.f)), glm::sin(glm::radians(30.f)), 0}));
}

TEST(LevelEndTeleportView, ReleasingKeysReturnsThemSwitchedOffNewestFirstAndOnce) {
    ViewScene s;
    LevelEndTeleportView& view = s.Spawn<LevelEndTeleportView>("Teleport", TeleportJson);
    view.ReleaseKeys();  // before Init: nothing to release
    view.Init();
    EXPECT_EQ(view.HoldedKeys().Capacity(), LevelEndTeleportView::KeyCapacity);
    Engine::Transform* keys[2];
    for (Engine::Transform*& key : keys) {
        key = &s.Scene.CreateGameObject("Key").GetTransform();
        view.PushKey(key);
    }

    view.ReleaseKeys();
    // The pool is static, so a count of 2 relies on it being empty when the test starts. The
    // assertion also guards the indexing into the stack below.
    ASSERT_EQ(KeyPool::Count(), 2);
    EXPECT_EQ(KeyPool::Stack[0].Get(), keys[1]) << "walked from the last key to the first";
    EXPECT_EQ(KeyPool::Stack[1].Get(), keys[0]);
    for (Engine::Transform* key : keys)
        EXPECT_FALSE(key->GetGameObject().ActiveSelf());

    // The first release must have emptied the holder, so a second call adds nothing. Otherwise two
    // later users could be handed the same key.
    view.ReleaseKeys();
    EXPECT_EQ(KeyPool::Count(), 2) << "a key must never be pooled twice";
}

}  // namespace
}  // namespace Tessel::Pellow::View
