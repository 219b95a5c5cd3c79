/*
 * Checks that a resource item takes mesh, material and scale from a description at Setup, while
 * the rotation is only stored for later use. The flight flag is then switched on and off by its
 * two calls.
 */
#include "game/view/PlayerResourceViewBase.h"

#include <gtest/gtest.h>

#include "engine/gfx/MaterialLibrary.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Primitives.h"
#include "tests/game/view/ViewTestSupport.h"

namespace Tessel::Pellow::View {
namespace {

TEST(PlayerResourceViewBase, SetupTakesTheLookButKeepsTheTurnForLater) {
    Testing::ViewScene s;
    PlayerResourceViewBase& view = s.Spawn<PlayerResourceViewBase>(
        "Item",
        R"({"name": "Item", "components": [{"type": "PlayerResourceViewBase", "_meshFilter": "M", "_renderer": "M"}],
                   "children": [{"name": "M", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}]}]})");
    ResourceViewDescription description;
    description.Currency = Systems::CurrencyType::Gold;
    description.Mesh = Engine::Gfx::Primitives::Cube();
    description.Material = Engine::Gfx::MaterialLibrary::Find("Lit");
    description.LocalRotation = {0, 90, 0};
    description.LocalScale = 0.5f;
    view.Setup(description, 2.0f);

    EXPECT_EQ(view.Currency(), Systems::CurrencyType::Gold);
    EXPECT_EQ(view.GetMeshFilter()->GetMesh(), description.Mesh);
    EXPECT_EQ(view.GetRenderer()->GetMaterial(), description.Material);
    // The description's scale is multiplied by the second argument: 0.5 * 2 = 1 on each axis.
    EXPECT_EQ(view.GetTransform().LocalScale(), glm::vec3(1.0f));
    // A turn of 90 degrees about y has sin(45 degrees) as its quaternion's y. The absolute value
    // is used because q and -q are the same rotation.
    EXPECT_NEAR(glm::abs(view.LocalRotation().y), glm::sin(glm::radians(45.0f)), 1e-6f);
    EXPECT_EQ(view.GetTransform().LocalRotation(), glm::quat(1, 0, 0, 0)) << "the turn is not applied";
    view.StartFly();
    EXPECT_TRUE(view.InFlight());
    view.EndFly();
    EXPECT_FALSE(view.InFlight());
    // The test created this mesh, so it destroys it once the view's checks are done.
    Engine::Gfx::Mesh::Destroy(description.Mesh);
}

}  // namespace
}  // namespace Tessel::Pellow::View
