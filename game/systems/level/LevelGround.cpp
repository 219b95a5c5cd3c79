#include "game/systems/level/LevelGround.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/Problems.h"
#include "engine/base/Log.h"
#include "engine/gfx/MaterialLibrary.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "game/systems/level/LevelBuilder.h"
#include "game/view/ViewMaterials.h"

namespace Tessel::Pellow::Systems {

namespace {

// A template holding only the model, read through the prefab loader so the mesh is shared with every
// prefab that names the same file. Kept in the scene under its own name and reused.
Engine::GameObject* ModelTemplate(Engine::Scene& scene, std::string_view name, std::string_view mesh) {
    if (Engine::GameObject* cached = scene.FindRoot(name); cached != nullptr && cached->IsTemplate())
        return cached;
    const std::string text = "{\"name\": \"" + std::string(name) +
                             "\", \"components\": [{\"type\": \"MeshFilter\", \"_mesh\": \"" +
                             std::string(mesh) +
                             "\"}, {\"type\": \"MeshRenderer\", \"_shadowCasting\": \"Off\"}]}";
    Engine::Problems problems;
    Engine::PrefabLoader loader(scene);
    Engine::GameObject* model = loader.LoadFromText(name, text, problems);
    if (model == nullptr)
        Engine::Log::Warning("The level is built without its ground: ", problems.ToString());
    return model;
}

void Place(Engine::Scene& scene, const Engine::GameObject& model, Engine::Transform* parent,
           const LevelGround::Piece& piece) {
    Engine::GameObject& object =
        scene.Instantiate(model, piece.Centre, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent);
    object.GetTransform().SetLocalScale(piece.Scale);
    // The models carry their colours per vertex; one lit material draws every colour part.
    auto* filter = object.GetComponent<Engine::Gfx::MeshFilter>();
    auto* renderer = object.GetComponent<Engine::Gfx::MeshRenderer>();
    const Engine::Gfx::Mesh* mesh = filter != nullptr ? Engine::Gfx::Mesh::Get(filter->GetMesh()) : nullptr;
    if (renderer == nullptr || mesh == nullptr) return;
    renderer->Materials.assign(static_cast<size_t>(std::max(mesh->SubMeshCount(), 1)),
                               Engine::Gfx::MaterialLibrary::Find(View::ViewMaterials::Lit));
}

}  // namespace

LevelGround::Piece LevelGround::CampPiece(const SafeAreaSetup& camp) {
    const CircleCollider& circle = camp.CampCollider();
    const float reach = std::sqrt(std::max(circle.RadiusSq, 0.0f)) + CampMargin;
    // The camp's land ends where the bridge starts.
    const float front = camp.BridgeCollider().BottomLeft.y;
    const float back = circle.Position.y - reach;
    const float depth = std::max(front - back, GroundTileSize);
    return {{circle.Position.x, 0.0f, front - depth * 0.5f},
            {2.0f * reach / GroundTileSize, 1.0f, depth / GroundTileSize}};
}

LevelGround::Piece LevelGround::FieldPiece(const SnowMeltingSetup& setup, int maxFieldWidth) {
    // The entrance row is always the lowest, so the field starts half a patch before the entrance;
    // sideways it may reach (width - 1) patches either way from it.
    const float w = static_cast<float>(maxFieldWidth);
    const float near = LevelBuilder::EntranceCentre.z - setup.Size.y * 0.5f;
    const float depth = w * setup.Size.y + FieldMargin;
    const float width = 2.0f * ((w - 0.5f) * setup.Size.x + FieldMargin);
    return {{LevelBuilder::EntranceCentre.x, setup.Height.x + FieldGroundLift, near + depth * 0.5f},
            {width / GroundTileSize, 1.0f, depth / GroundTileSize}};
}

LevelGround::Piece LevelGround::BridgePiece(const SafeAreaSetup& camp, const SnowMeltingSetup& setup) {
    const RectCollider& rect = camp.BridgeCollider();
    // From the camp's edge to the field's: the walkable rectangle overlaps both a little.
    const float start = rect.BottomLeft.y;
    const float end = LevelBuilder::EntranceCentre.z - setup.Size.y * 0.5f;
    const float length = std::max(end - start, 0.5f);
    const float width = rect.TopRight.x - rect.BottomLeft.x;
    return {{(rect.BottomLeft.x + rect.TopRight.x) * 0.5f, 0.0f, start + length * 0.5f},
            {width / BridgeModelWidth, 1.0f, length / GroundTileSize}};
}

bool LevelGround::Build(Engine::Scene& scene, Engine::Transform* parent, const SafeAreaSetup& camp,
                        const SnowMeltingSetup& setup, int maxFieldWidth) {
    const Engine::GameObject* ground = ModelTemplate(scene, "LevelGroundModel", GroundMesh);
    const Engine::GameObject* bridge = ModelTemplate(scene, "LevelBridgeModel", BridgeMesh);
    if (ground == nullptr || bridge == nullptr) return false;
    Place(scene, *ground, parent, CampPiece(camp));
    Place(scene, *ground, parent, FieldPiece(setup, maxFieldWidth));
    Place(scene, *bridge, parent, BridgePiece(camp, setup));
    return true;
}

}  // namespace Tessel::Pellow::Systems
