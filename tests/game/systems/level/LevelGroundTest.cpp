/*
 * Checks that the land pieces join up under the levels and are laid only once. The first test
 * turns each computed piece into a ground rectangle and compares it with the camp, with each
 * possible field placement and with the bridge. The second lets the life cycle system build two
 * levels in a row and counts the land objects in the scene after each.
 */
#include "game/systems/level/LevelGround.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/gfx/MeshRenderer.h"
#include "game/events/SpawnNextLevelEvent.h"
#include "game/systems/level/LevelBuilder.h"
#include "game/systems/level/LifeCycleSystem.h"
#include "tests/game/systems/level/LoadedLevel.h"

namespace Tessel::Pellow::Systems {
namespace {

using Testing::LoadedLevel;

struct Footprint {
    float MinX, MaxX, MinZ, MaxZ;
};
// The size on the ground is the scale times the model's own size, spread evenly around the centre.
// A scale of 2 on a model 10 wide, centred at x = 1, reaches from -9 to 11.
Footprint Of(const LevelGround::Piece& piece, float modelWidth, float modelLength) {
    const float halfX = piece.Scale.x * modelWidth * 0.5f, halfZ = piece.Scale.z * modelLength * 0.5f;
    return {piece.Centre.x - halfX, piece.Centre.x + halfX, piece.Centre.z - halfZ, piece.Centre.z + halfZ};
}

TEST(LevelGround, LandCoversTheCampEveryFieldPlacementAndTheBridgeBetween) {
    LoadedLevel level;
    ASSERT_NE(level.State, nullptr);
    const SafeAreaSetup& camp = *level.Db->SafeAreaDb().Find(0);
    const SnowMeltingSetup& setup = level.Setup();
    constexpr float Tile = LevelGround::GroundTileSize;

    const Footprint campLand = Of(LevelGround::CampPiece(camp), Tile, Tile);
    // The collider stores its radius squared, and its position is a ground point whose y is the
    // world z.
    const float radius = std::sqrt(camp.CampCollider().RadiusSq);
    const glm::vec2 centre = camp.CampCollider().Position;
    EXPECT_LE(campLand.MinX, centre.x - radius);
    EXPECT_GE(campLand.MaxX, centre.x + radius);
    EXPECT_LE(campLand.MinZ, centre.y - radius);
    EXPECT_FLOAT_EQ(campLand.MaxZ, camp.BridgeCollider().BottomLeft.y);  // the bridge starts where it ends

    // Every field from 3 x 3 to 7 x 7, whichever column its entrance is in.
    const LevelGround::Piece fieldPiece = LevelGround::FieldPiece(setup, LevelBuilder::MaxFieldWidth);
    const Footprint fieldLand = Of(fieldPiece, Tile, Tile);
    // The land has to lie strictly between the two snow heights; at either limit it would coincide
    // with the height itself.
    EXPECT_GT(fieldPiece.Centre.y, setup.Height.x);
    EXPECT_LT(fieldPiece.Centre.y, setup.Height.y);
    for (int width = 3; width <= LevelBuilder::MaxFieldWidth; ++width) {
        for (int column = 0; column < width; ++column) {
            // The offset depends on the entrance column, so a field shifts sideways as its
            // entrance moves. Widths 3 to 7 give 3 + 4 + 5 + 6 + 7 = 25 placements, and the one
            // piece made for the largest width must cover them all.
            const glm::vec3 offset = LevelBuilder::FieldOffset(setup, width, column);
            // Both are centres of corner cells, which is why the checks below add or subtract half
            // a patch to reach the outline.
            const glm::vec3 first = LevelBuilder::CellCentre(setup, width, {0, 0}, offset);
            const glm::vec3 last = LevelBuilder::CellCentre(setup, width, {width - 1, width - 1}, offset);
            EXPECT_LE(fieldLand.MinX, first.x - setup.Size.x * 0.5f) << width << " " << column;
            EXPECT_GE(fieldLand.MaxX, last.x + setup.Size.x * 0.5f) << width << " " << column;
            EXPECT_LE(fieldLand.MinZ, first.z - setup.Size.y * 0.5f + 1e-4f);
            EXPECT_GE(fieldLand.MaxZ, last.z + setup.Size.y * 0.5f);
        }
    }

    const Footprint bridge = Of(LevelGround::BridgePiece(camp, setup), LevelGround::BridgeModelWidth, Tile);
    EXPECT_FLOAT_EQ(bridge.MinZ, campLand.MaxZ);
    // Together with the check above, this leaves no gap: the bridge begins where the camp's land
    // ends and finishes where the field's land begins.
    EXPECT_NEAR(bridge.MaxZ, fieldLand.MinZ, 1e-4f);
    EXPECT_NEAR(bridge.MinX, camp.BridgeCollider().BottomLeft.x, 1e-4f);
    EXPECT_NEAR(bridge.MaxX, camp.BridgeCollider().TopRight.x, 1e-4f);
}

TEST(LevelGround, TheFirstLevelLaysTheLandUnderTheGameSceneOnce) {
    LoadedLevel level;
    ASSERT_NE(level.State, nullptr);
    LifeCycleSystem system;
    system.Refresh(*level.State);

    // Looks only at direct children of the root above the camera and recognises land by its two
    // object names, so renaming the objects or moving them under another parent changes the count.
    const auto countLand = [&] {
        int pieces = 0;
        const Engine::Transform& root = level.Camera->GetTransform().Root();
        for (int i = 0; i < root.ChildCount(); ++i) {
            const Engine::GameObject& child = root.GetChild(i)->GetGameObject();
            if (child.Name() != "LevelGroundModel" && child.Name() != "LevelBridgeModel") continue;
            ++pieces;
            const auto* filter = child.GetComponent<Engine::Gfx::MeshFilter>();
            const auto* renderer = child.GetComponent<Engine::Gfx::MeshRenderer>();
            EXPECT_NE(filter, nullptr);
            EXPECT_NE(renderer, nullptr);
            // The lambda returns a value, so it cannot use ASSERT; it records the failure and
            // skips to the next child before a null pointer is used.
            if (filter == nullptr || renderer == nullptr) continue;
            const Engine::Gfx::Mesh* mesh = Engine::Gfx::Mesh::Get(filter->GetMesh());
            EXPECT_NE(mesh, nullptr) << child.Name();
            if (mesh == nullptr) continue;
            // Each submesh needs its own material, so the two counts must match.
            EXPECT_EQ(static_cast<int>(renderer->Materials.size()), mesh->SubMeshCount()) << child.Name();
        }
        return pieces;
    };
    EXPECT_EQ(countLand(), 3);

    // Later levels stand on the same land.
    level.State->Phase = GamePhase::TeleportAwait;
    Framework::ChannelBus<SpawnNextLevelEvent>::Channel += SpawnNextLevelEvent{};
    system.Refresh(*level.State);
    // Without this check the second count could pass simply because no new level had been built.
    EXPECT_EQ(level.Battle().IslandId, 1);
    EXPECT_EQ(countLand(), 3);
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
