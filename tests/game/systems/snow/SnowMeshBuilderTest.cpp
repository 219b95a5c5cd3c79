/*
 * Checks the snow patch mesh builder through the mesh it registers and the vertex and noise arrays
 * it fills alongside. Each test builds a patch through a small owning wrapper, looks the mesh up
 * by handle, and compares it with values worked out by hand. Together the tests pin down the grid
 * layout, the triangle order, the noise shared by adjoining patches, and bounds wide enough for
 * later height changes.
 */
#include "game/systems/snow/SnowMeshBuilder.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/gfx/Mesh.h"

namespace Tessel::Pellow::Systems {
namespace {

using Engine::Gfx::Mesh;
using Engine::Gfx::MeshHandle;

// Owns one built mesh and its two arrays, which BuildMesh fills through its last two parameters.
// The destructor releases all three, so a pointer from Mesh::Get must not be used after the patch
// leaves scope.
struct BuiltPatch {
    MeshHandle Handle;
    Engine::JobArray<SnowVertex> Vertices;
    Engine::JobArray<uint8_t> Noise;

    BuiltPatch(int resolution, glm::vec2 size, float height, float ground, glm::vec3 center) {
        Handle = SnowMeshBuilder::BuildMesh(resolution, size, height, ground, center, Vertices, Noise);
    }
    ~BuiltPatch() {
        Mesh::Destroy(Handle);
        Vertices.Dispose();
        Noise.Dispose();
    }
};

// Resolution counts vertices along a side (3 gives a 3 x 3 grid), but one vertex spans no quad, so
// 1 still yields two per side, 4 in all.
TEST(SnowMeshBuilder, ResolutionOneBuildsOneQuad) {
    const BuiltPatch patch(1, {8.0f, 6.0f}, 2.0f, 0.1f, {0.0f, 0.0f, 0.0f});
    const Mesh* mesh = Mesh::Get(patch.Handle);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->VertexCount(), 4);
    ASSERT_EQ(patch.Vertices.Length(), 4);
    ASSERT_EQ(patch.Noise.Length(), 4);
    // Both triangles share the edge 1-2 and wind the same way, so their face normals point up
    // along +y.
    EXPECT_EQ(mesh->Indices(), (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
    ASSERT_EQ(mesh->SubMeshCount(), 1);
    EXPECT_EQ(mesh->GetSubMesh(0).IndexCount, 6);
    EXPECT_TRUE(mesh->IsDynamic());
    EXPECT_EQ(mesh->StreamStride(0), 12);  // positions only
    EXPECT_FALSE(mesh->Attribute(Engine::Gfx::VertexAttribute::Normal).Present);

    // Row by row along z, columns along x, centred on the patch.
    const glm::vec2 corners[] = {{-4.0f, -3.0f}, {4.0f, -3.0f}, {-4.0f, 3.0f}, {4.0f, 3.0f}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 p = patch.Vertices[i].Position;
        EXPECT_FLOAT_EQ(p.x, corners[i].x) << i;
        EXPECT_FLOAT_EQ(p.z, corners[i].y) << i;
        EXPECT_EQ(mesh->Position(i), p) << "the mesh holds the returned vertices";
    }
}

TEST(SnowMeshBuilder, IndicesWalkEveryQuadOfTheGrid) {
    const BuiltPatch patch(3, {2.0f, 2.0f}, 2.0f, 0.0f, {0.0f, 0.0f, 0.0f});
    const Mesh* mesh = Mesh::Get(patch.Handle);
    // The quad starting at vertex i uses i, i + 3, i + 1 and i + 1, i + 3, i + 4. Here i runs over
    // 0, 1, 3, 4; 2 and 5 end their rows, and a quad from them would wrap across the patch.
    EXPECT_EQ(mesh->Indices(), (std::vector<uint16_t>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5,  //
                                                      3, 6, 4, 4, 6, 7, 4, 7, 5, 5, 7, 8}));
}

TEST(SnowMeshBuilder, NoiseRunsOnAcrossPatchBordersAndShapesTheStartHeight) {
    const float height = 2.0f;
    // The centres are 8 apart, one patch width, so both patches have a column at world x = 0 (-4 +
    // 4 and 4 - 4). The noise matches there only if it depends on world position, not on the place
    // within the patch.
    const BuiltPatch left(9, {8.0f, 8.0f}, height, 0.0f, {-4.0f, 0.0f, 20.0f});
    const BuiltPatch right(9, {8.0f, 8.0f}, height, 0.0f, {4.0f, 0.0f, 20.0f});
    bool varies = false;
    for (int row = 0; row < 9; ++row) {
        // The right edge of the left patch is the left edge of the right patch.
        EXPECT_EQ(left.Noise[row * 9 + 8], right.Noise[row * 9]) << "row " << row;
        EXPECT_FLOAT_EQ(left.Vertices[row * 9 + 8].Position.y, right.Vertices[row * 9].Position.y);
        for (int col = 0; col < 9; ++col) {
            const int i = row * 9 + col;
            const float y = left.Vertices[i].Position.y;
            // y = height + n / 2 and byte = (n / 2 + 1 / 2) * 255: the two agree to a byte.
            EXPECT_NEAR(y - height, left.Noise[i] / 255.0f - 0.5f, 1.0f / 255.0f) << i;
            varies = varies || left.Noise[i] != left.Noise[0];
        }
    }
    // Constant noise would satisfy every check above, so variation needs its own.
    EXPECT_TRUE(varies) << "the noise is not flat";
}

TEST(SnowMeshBuilder, BoundsHoldEveryHeightTheSnowCanTake) {
    const float height = 2.0f, ground = 0.25f;
    const BuiltPatch patch(4, {8.0f, 6.0f}, height, ground, {0.0f, 0.0f, 0.0f});
    const auto& bounds = Mesh::Get(patch.Handle)->GetBounds();
    // Width and depth are compared exactly, while the height checks are one-sided: the box must
    // cover 0.25 to 2.5 but may be taller.
    EXPECT_FLOAT_EQ(bounds.Center.x, 0.0f);
    EXPECT_FLOAT_EQ(bounds.Center.z, 0.0f);
    EXPECT_FLOAT_EQ(bounds.Size().x, 8.0f);
    EXPECT_FLOAT_EQ(bounds.Size().z, 6.0f);
    // Melted snow lies on the ground; full snow at the height with up to half a unit of noise.
    EXPECT_LE(bounds.Min().y, ground);
    EXPECT_GE(bounds.Max().y, height + 0.5f);
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
