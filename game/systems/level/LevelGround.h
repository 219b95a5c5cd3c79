// The land under a level: a ground slab under the camp, one under the snow field (so melted snow shows
// earth instead of sky) and the bridge between them along the bridge's walkable rectangle. Built once,
// with the first level: the field's slab is sized for the largest field, wherever its entrance column
// falls, so every later level stands on it too.
#pragma once

#include <string_view>

#include <glm/vec3.hpp>

#include "engine/scene/Transform.h"
#include "game/db/SafeAreaSetup.h"
#include "game/systems/snow/SnowMeltingSetup.h"

namespace Engine {
class Scene;
}  // namespace Engine

namespace Tessel::Pellow::Systems {

class LevelGround {
public:
    static constexpr std::string_view GroundMesh = "meshes/Ground.glb#Ground";
    static constexpr std::string_view BridgeMesh = "meshes/Bridge.glb#Bridge";
    // The models are one patch (4 x 4) large; the bridge model is 3.2 wide.
    static constexpr float GroundTileSize = 4.0f;
    static constexpr float BridgeModelWidth = 3.2f;
    // Land beyond the camp circle and around the largest field, so the view never runs off its edge.
    static constexpr float CampMargin = 6.0f;
    static constexpr float FieldMargin = 8.0f;
    // The field's slab rises just above the melted snow surface, so fully melted cells show earth
    // rather than fighting it for the same depth.
    static constexpr float FieldGroundLift = 0.02f;

    // Where the three pieces go, as centre and size of their footprint (x, z) at a height.
    struct Piece {
        glm::vec3 Centre{0.0f};
        glm::vec3 Scale{1.0f};
    };
    static Piece CampPiece(const SafeAreaSetup& camp);
    static Piece FieldPiece(const SnowMeltingSetup& setup, int maxFieldWidth);
    static Piece BridgePiece(const SafeAreaSetup& camp, const SnowMeltingSetup& setup);

    // Creates the three objects in `scene` under `parent` (may be null). Returns false, logging the
    // reason once, when a model cannot be read; the level then plays without them.
    static bool Build(Engine::Scene& scene, Engine::Transform* parent, const SafeAreaSetup& camp,
                      const SnowMeltingSetup& setup, int maxFieldWidth);
};

}  // namespace Tessel::Pellow::Systems
