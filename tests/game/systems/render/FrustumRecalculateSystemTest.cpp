/*
 * Checks that the culling planes kept in the render state are those of the camera. The fixture
 * sets up a tilted camera in a scene, and the tests compare the stored planes with the camera's
 * own and try points against them through the sphere test used for culling. One test calls the
 * calculation directly, the other goes through the system with a full global state.
 */
#include "game/systems/render/FrustumRecalculateSystem.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/math/CullingMath.h"
#include "engine/assets/AssetRoot.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "game/db/DbLoader.h"

namespace Tessel::Pellow::Systems {
namespace {

using Utils::CullingMath;

// A sphere of radius 0 is a point. The planes are handed over as a pointer to the first float, so
// they must lie one after another in memory.
bool Inside(const WorldRenderState& state, glm::vec3 p) {
    const float point[3] = {p.x, p.y, p.z};
    return CullingMath::CullSphere(point, 0.f, &state.FrustumPlanes[0].x);
}

class FrustumRecalculateSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen size is set for the camera class as a whole and not for one camera, so it is
        // fixed here before the planes are read.
        Engine::Gfx::Camera::SetScreenSize({540, 960});
        Engine::GameObject& go = scene.CreateGameObject("Camera");
        camera = &go.AddComponent<Engine::Gfx::Camera>();
        camera->NearClip = 0.3f;
        camera->FarClip = 100.f;
        go.GetTransform().SetPosition({2.f, 11.f, -7.5f});
        // Turned about two axes, so the test points lie along no world axis.
        go.GetTransform().SetRotation(Engine::Math::EulerToQuaternion({55.f, 20.f, 0.f}));
    }
    glm::vec3 Position() const { return camera->GetTransform().Position(); }
    glm::vec3 Forward() const { return camera->GetTransform().Rotation() * glm::vec3(0, 0, 1); }

    Engine::Scene scene;
    Engine::Gfx::Camera* camera = nullptr;
};

TEST_F(FrustumRecalculateSystemTest, PlanesFollowTheCameraAndMatchTheSphereTest) {
    WorldRenderState state;
    FrustumRecalculateSystem::Recalculate(*camera, state);
    const auto expected = camera->FrustumPlanes();
    for (int i = 0; i < WorldRenderState::PlanesCount; ++i)
        EXPECT_EQ(state.FrustumPlanes[i], expected[static_cast<size_t>(i)]) << "plane " << i;

    // Just beyond the near plane is inside all six; just behind the camera fails the near plane.
    EXPECT_TRUE(Inside(state, Position() + Forward() * 0.5f));
    // The clip distances are 0.3 and 100, so 0.5 ahead is visible, while 0.5 behind and 150 ahead
    // are not.
    EXPECT_FALSE(Inside(state, Position() - Forward() * 0.5f));
    EXPECT_FALSE(Inside(state, Position() + Forward() * 150.f));  // past the far plane

    // Moving the camera moves the planes on the next refresh.
    const glm::vec3 ahead = Position() + Forward() * 5.f;
    camera->GetTransform().SetPosition(Position() + glm::vec3(30.f, 0.f, 0.f));
    // The state holds a copy of the planes, so the old view still counts until the next
    // calculation.
    EXPECT_TRUE(Inside(state, ahead));
    FrustumRecalculateSystem::Recalculate(*camera, state);
    EXPECT_FALSE(Inside(state, ahead));
    state.Dispose();
}

TEST_F(FrustumRecalculateSystemTest, RefreshReadsTheStatesCamera) {
    // The configuration is read from below this root, so it must be set before the load.
    Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets");
    Engine::PrefabLoader prefabs{scene};
    Engine::Problems problems;
    const auto db = DbLoader::LoadConfiguration(scene, prefabs, problems);
    ASSERT_NE(db, nullptr) << problems.ToString();
    GlobalState state(camera, {}, *db, {}, {});
    FrustumRecalculateSystem system;
    system.Init(state);
    system.Refresh(state);
    EXPECT_TRUE(Inside(state.WorldRenderState, Position() + Forward() * 0.5f));
    EXPECT_EQ(state.WorldRenderState.FrustumPlanes[4], camera->FrustumPlanes()[4]);
    // The system is disposed with the state as its argument, so the state has to go last.
    system.Dispose(state);
    state.Dispose();
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
