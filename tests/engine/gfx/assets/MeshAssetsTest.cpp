// The shipped models under assets/meshes: each loads, stands where its templates expect it (feet on
// the ground, items centred, muzzles in front), offers the named parts and points the templates use,
// and winds its faces the way the device culls. A render pass draws them all on a contact sheet.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/gfx/GlDevice.h"
#include "engine/gfx/GltfLoader.h"
#include "engine/gfx/ImageIo.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/RenderContext.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Shader.h"
#include "engine/math/MathUtil.h"
#include "engine/platform/sdl/GlContext.h"

namespace Engine::Gfx {
namespace {

namespace fs = std::filesystem;

// Where a model's origin sits, which is where the game or its template places it.
enum class Origin {
    Ground,       // feet at y = 0, origin inside the footprint
    Centre,       // items that spin and fly: origin at the middle
    Grip,         // guns: origin inside the gun, muzzle (Aim) at the front, +z
    SnowSurface,  // wall pieces are placed at the snow height and reach down to the ground
    TopAtZero,    // the ground tile: its top is the ground
    Flat,         // highlights: a flat sheet just above the ground
    Deck,         // the bridge: planks at the ground, beams a little below it
};

struct Expected {
    const char* File;
    Origin Where;
    std::vector<const char*> Names;  // meshes or nodes the templates look up
};

const std::vector<Expected>& Models() {
    static const std::vector<Expected> models = {
        {"Player.glb",
         Origin::Ground,
         {"Figure", "Body", "Head", "ArmL", "ArmR", "LegL", "LegR", "Bag", "WeaponRoot", "BagRoot"}},
        {"Flamer.glb", Origin::Grip, {"Aim"}},
        {"Torch.glb", Origin::Grip, {"Aim"}},
        {"Inferno.glb", Origin::Grip, {"Aim"}},
        {"GemsToGoldExchanger.glb", Origin::Ground, {"ItemPoint", "PlayerPoint", "WorldUIPoint"}},
        {"GoldToGearsExchanger.glb", Origin::Ground, {"ItemPoint", "PlayerPoint", "WorldUIPoint"}},
        {"BonusShop.glb", Origin::Ground, {"PlayerPoint", "WorldUIPoint"}},
        {"GunShop.glb", Origin::Ground, {"PlayerPoint", "WorldUIPoint"}},
        {"SleepTent.glb", Origin::Ground, {"Tent", "Campfire", "PlayerPoint", "WorldUIPoint"}},
        {"LevelEndTeleport.glb",
         Origin::Ground,
         {"Portal", "KeyPoint0", "KeyPoint1", "KeyPoint2", "KeyPoint3"}},
        {"WallModule.glb", Origin::SnowSurface, {"Wall"}},
        {"WallRocks.glb", Origin::Ground, {}},
        {"Gem.glb", Origin::Centre, {}},
        {"KeyGem.glb", Origin::Centre, {}},
        {"LevelEndKeyGem.glb", Origin::Ground, {}},
        {"Coin.glb", Origin::Centre, {}},
        {"Gear.glb", Origin::Centre, {}},
        {"SnowArrow.glb", Origin::Ground, {}},
        {"RectHighlight.glb", Origin::Flat, {}},
        {"CircleHighlight.glb", Origin::Flat, {}},
        {"Ground.glb", Origin::TopAtZero, {}},
        {"Bridge.glb", Origin::Deck, {}},
    };
    return models;
}

fs::path MeshDir() {
    return fs::path(PELLOW_SOURCE_DIR) / "assets" / "meshes";
}

glm::mat4 NodeMatrix(const GltfModel& model, int i) {
    const GltfNode& n = model.Nodes[i];
    const glm::mat4 local = glm::translate(glm::mat4(1.f), n.Position) * glm::mat4_cast(n.Rotation) *
                            glm::scale(glm::mat4(1.f), n.Scale);
    return n.Parent >= 0 ? NodeMatrix(model, n.Parent) * local : local;
}

glm::vec3 ReadVec3(const Mesh& m, VertexAttribute a, int vertex) {
    const Mesh::AttributeSlot& slot = m.Attribute(a);
    const auto& data = m.StreamData(slot.Desc.Stream);
    glm::vec3 v;
    std::memcpy(&v,
                data.data() + static_cast<size_t>(vertex) * m.StreamStride(slot.Desc.Stream) + slot.Offset,
                sizeof v);
    return v;
}

// The whole model as placed by its nodes.
Bounds ModelBounds(const GltfModel& model) {
    bool any = false;
    Bounds out;
    for (size_t i = 0; i < model.Nodes.size(); ++i) {
        const int mi = model.Nodes[i].MeshIndex;
        if (mi < 0) continue;
        const Bounds b = Mesh::Get(model.Meshes[mi].Mesh)->GetBounds().Transformed(NodeMatrix(model, int(i)));
        if (!any)
            out = b;
        else
            out.Encapsulate(b);
        any = true;
    }
    return out;
}

int FindNode(const GltfModel& model, const std::string& name) {
    for (size_t i = 0; i < model.Nodes.size(); ++i)
        if (model.Nodes[i].Name == name) return int(i);
    return -1;
}

struct Loaded {
    GltfModel Model;
    ~Loaded() { Model.DestroyMeshes(); }
};

TEST(MeshAssets, TheFolderHoldsExactlyTheModelsTheTemplatesUse) {
    std::set<std::string> onDisk, listed;
    for (const auto& entry : fs::directory_iterator(MeshDir()))
        if (entry.path().extension() == ".glb") onDisk.insert(entry.path().filename().string());
    for (const Expected& e : Models())
        listed.insert(e.File);
    EXPECT_EQ(onDisk, listed) << "a model was added or removed: update the table here (and the templates)";
}

TEST(MeshAssets, EveryModelLoadsStandsWhereItIsPlacedAndFacesOutward) {
    for (const Expected& e : Models()) {
        SCOPED_TRACE(e.File);
        const fs::path path = MeshDir() / e.File;
        const uintmax_t bytes = fs::exists(path) ? fs::file_size(path) : 0;
        EXPECT_GT(bytes, 0u);
        EXPECT_LT(bytes, 100u * 1024u);  // a phone downloads every one of them
        Loaded l;
        std::string error;
        ASSERT_TRUE(GltfLoader::Load(path.string(), l.Model, error)) << error;
        ASSERT_FALSE(l.Model.Meshes.empty());

        for (const GltfMesh& gm : l.Model.Meshes) {
            SCOPED_TRACE(gm.Name);
            const Mesh& m = *Mesh::Get(gm.Mesh);
            ASSERT_GT(m.IndexCount(), 0);
            ASSERT_TRUE(m.Attribute(VertexAttribute::Normal).Present);
            EXPECT_TRUE(m.Attribute(VertexAttribute::Color).Present);
            EXPECT_EQ(static_cast<int>(gm.BaseColors.size()), m.SubMeshCount());
            // Front faces must wind like the built-in primitives (their normal along
            // cross(b - a, c - a) here) or back-face culling shows the model inside out. glTF winds
            // them counter-clockwise in its right-handed frame, so the loader's mirror must reverse them.
            int inward = 0, total = 0;
            const auto& idx = m.Indices();
            for (size_t t = 0; t + 2 < idx.size(); t += 3, ++total) {
                const glm::vec3 a = m.Position(idx[t]), b = m.Position(idx[t + 1]),
                                c = m.Position(idx[t + 2]);
                const glm::vec3 n = ReadVec3(m, VertexAttribute::Normal, idx[t]);
                if (glm::dot(glm::cross(b - a, c - a), n) <= 0.f) ++inward;
            }
            EXPECT_EQ(inward, 0) << "of " << total << " triangles";
        }

        for (const char* name : e.Names) {
            const bool isMesh = std::any_of(l.Model.Meshes.begin(), l.Model.Meshes.end(),
                                            [&](const GltfMesh& gm) { return gm.Name == name; });
            EXPECT_TRUE(isMesh || FindNode(l.Model, name) >= 0) << name;
        }

        const Bounds b = ModelBounds(l.Model);
        const glm::vec3 lo = b.Min(), hi = b.Max(), size = b.Size();
        ASSERT_TRUE(std::isfinite(lo.x + lo.y + lo.z + hi.x + hi.y + hi.z));
        EXPECT_LT(std::max({size.x, size.y, size.z}),
                  6.f);  // metres: nothing is bigger than a patch and a half
        EXPECT_GT(std::max({size.x, size.y, size.z}), 0.1f);
        const bool footprint = lo.x < 0.f && hi.x > 0.f && lo.z < 0.f && hi.z > 0.f;
        switch (e.Where) {
            case Origin::Ground:
                EXPECT_NEAR(lo.y, 0.f, 0.01f);
                EXPECT_TRUE(footprint);
                break;
            case Origin::Centre:
                EXPECT_LT(glm::length(b.Center), 0.1f * glm::length(size));
                break;
            case Origin::Grip: {
                EXPECT_TRUE(footprint && lo.y < 0.f && hi.y > 0.f);
                const int aim = FindNode(l.Model, "Aim");
                ASSERT_GE(aim, 0);
                const glm::mat4 at = NodeMatrix(l.Model, aim);
                EXPECT_NEAR(at[3].z, hi.z, 0.01f);  // the muzzle is the front of the gun
                EXPECT_NEAR(at[3].x, 0.f, 1e-4f);
                // The fire leaves along the aim's up axis, which must point forward.
                EXPECT_GT(glm::dot(glm::normalize(glm::vec3(at[1])), glm::vec3(0, 0, 1)), 0.999f);
                break;
            }
            case Origin::SnowSurface:
                EXPECT_LT(lo.y, -0.6f);         // below a snow surface 0.6 above the ground
                EXPECT_GT(hi.y, 0.4f);          // and standing out of it
                EXPECT_NEAR(size.x, 4.f, 1.f);  // one patch wide, a little overlap at the corners
                EXPECT_TRUE(footprint);
                break;
            case Origin::TopAtZero:
                EXPECT_NEAR(hi.y, 0.f, 1e-4f);
                EXPECT_TRUE(footprint);
                break;
            case Origin::Deck:
                EXPECT_LT(lo.y, 0.f);
                EXPECT_GT(lo.y, -0.3f);
                EXPECT_TRUE(footprint);
                break;
            case Origin::Flat:
                EXPECT_LT(size.y, 0.01f);
                EXPECT_GT(lo.y, 0.f);
                EXPECT_LT(hi.y, 0.05f);
                EXPECT_TRUE(footprint);
                EXPECT_TRUE(Mesh::Get(l.Model.Meshes[0].Mesh)->Attribute(VertexAttribute::TexCoord0).Present);
                break;
        }
    }
}

TEST(MeshAssets, FigureAndTeleportPointsMatchWhereTheGameUsesThem) {
    Loaded player;
    std::string error;
    ASSERT_TRUE(GltfLoader::Load((MeshDir() / "Player.glb").string(), player.Model, error)) << error;
    const Bounds body = ModelBounds(player.Model);
    EXPECT_NEAR(body.Size().y, 1.6f, 0.1f);
    // Limbs hang from their joints: the arm and leg meshes reach down from their node.
    for (const char* limb : {"ArmL", "ArmR", "LegL", "LegR"}) {
        const int node = FindNode(player.Model, limb);
        ASSERT_GE(node, 0) << limb;
        const Bounds b = Mesh::Get(player.Model.Meshes[player.Model.Nodes[node].MeshIndex].Mesh)->GetBounds();
        EXPECT_LT(b.Max().y, 0.1f) << limb;
        EXPECT_LT(b.Min().y, -0.35f) << limb;
    }
    // Left is -x in this world: the left arm and leg are on that side.
    EXPECT_LT(player.Model.Nodes[FindNode(player.Model, "ArmL")].Position.x, 0.f);
    EXPECT_GT(player.Model.Nodes[FindNode(player.Model, "LegR")].Position.x, 0.f);
    // The face looks forward, +z: the darkest part of the head (the eyes) is on its front.
    const int head = FindNode(player.Model, "Head");
    ASSERT_GE(head, 0);
    const GltfMesh& headMesh = player.Model.Meshes[player.Model.Nodes[head].MeshIndex];
    int darkest = 0;
    for (int i = 1; i < static_cast<int>(headMesh.BaseColors.size()); ++i)
        if (glm::length(glm::vec3(headMesh.BaseColors[i])) <
            glm::length(glm::vec3(headMesh.BaseColors[darkest])))
            darkest = i;
    EXPECT_GT(Mesh::Get(headMesh.Mesh)->GetSubMesh(darkest).SubBounds.Min().z, 0.1f);

    // Key slot i sits at slot 0 turned by i * 90 degrees about the vertical axis.
    Loaded teleport;
    ASSERT_TRUE(GltfLoader::Load((MeshDir() / "LevelEndTeleport.glb").string(), teleport.Model, error))
        << error;
    const int k0 = FindNode(teleport.Model, "KeyPoint0");
    ASSERT_GE(k0, 0);
    const glm::vec3 slot0 = teleport.Model.Nodes[k0].Position;
    for (int i = 1; i < 4; ++i) {
        const int k = FindNode(teleport.Model, "KeyPoint" + std::to_string(i));
        ASSERT_GE(k, 0) << i;
        const glm::vec3 expected = Math::EulerToQuaternion({0.f, 90.f * float(i), 0.f}) * slot0;
        EXPECT_LT(glm::length(teleport.Model.Nodes[k].Position - expected), 1e-4f) << i;
    }
}

// Draws each model alone from the front and above, lit from the camera's side, and keeps the cells
// as one contact sheet (saved on failure or with PELLOW_SAVE_RENDERS=1).
TEST(MeshAssets, EveryModelRendersLitOnTheContactSheet) {
    constexpr int Cell = 160, Columns = 6;
    std::string glError;
    auto gl = GlContext::Create(
        {.Width = Cell, .Height = Cell, .Title = "Mesh assets", .Offscreen = true, .VSync = false}, glError);
    if (!gl) GTEST_SKIP() << "No GL context: " << glError;
    gl->MakeCurrent();
    auto device = std::make_unique<GlDevice>(glm::ivec2(Cell, Cell));
    auto context = std::make_unique<RenderContext>(*device);
    const ShaderHandle lit = Shader::Load(std::string(PELLOW_SOURCE_DIR) + "/shaders/test/Lit.shader");
    ASSERT_TRUE(lit);
    Shader::SetGlobalVector(Shader::PropertyToID("_LightDirection"), {0.4f, 1.f, -0.6f, 0.f});
    Shader::SetGlobalVector(Shader::PropertyToID("_LightColor"), {0.9f, 0.9f, 0.9f, 1.f});
    Shader::SetGlobalVector(Shader::PropertyToID("_Ambient"), {0.35f, 0.35f, 0.4f, 1.f});

    const int rows = (static_cast<int>(Models().size()) + Columns - 1) / Columns;
    std::vector<uint8_t> sheet(static_cast<size_t>(Cell * Columns) * Cell * rows * 4,
                               255);  // cells left over stay white
    const glm::vec4 clear(0.08f, 0.08f, 0.1f, 1.f);
    bool failed = false;
    for (size_t mi = 0; mi < Models().size(); ++mi) {
        const Expected& e = Models()[mi];
        SCOPED_TRACE(e.File);
        Loaded l;
        std::string error;
        ASSERT_TRUE(GltfLoader::Load((MeshDir() / e.File).string(), l.Model, error)) << error;
        std::vector<std::unique_ptr<Renderer>> renderers;
        for (size_t n = 0; n < l.Model.Nodes.size(); ++n) {
            if (l.Model.Nodes[n].MeshIndex < 0) continue;
            const GltfMesh& gm = l.Model.Meshes[l.Model.Nodes[n].MeshIndex];
            auto r = std::make_unique<Renderer>();
            r->SetMesh(gm.Mesh);
            for (const glm::vec4& c : gm.BaseColors) {
                auto m = std::make_shared<Material>(lit, gm.Name);
                m->SetColor("_BaseColor", c);
                r->Materials.push_back(std::move(m));
            }
            r->SetLocalToWorld(NodeMatrix(l.Model, int(n)));
            renderers.push_back(std::move(r));
        }
        const Bounds b = ModelBounds(l.Model);
        CameraView camera;
        camera.Rect = {0, 0, Cell, Cell};
        camera.FieldOfView = 40.f;
        camera.Rotation = Math::EulerToQuaternion({30.f, -25.f, 0.f});
        const float radius = std::max(glm::length(b.Extents), 0.05f);
        const float distance = radius / std::sin(glm::radians(camera.FieldOfView * 0.5f)) * 1.05f;
        camera.Position = b.Center - camera.Forward() * distance;
        camera.NearClip = distance * 0.1f;
        camera.FarClip = distance * 3.f;
        CullingResults cull;
        ASSERT_TRUE(context->Cull(camera, distance * 3.f, cull));
        context->SetupCameraProperties(camera);
        CommandList cmd;
        cmd.SetRenderTarget(RenderTargetIdentifier::CameraTarget());
        cmd.ClearRenderTarget(true, true, clear);
        context->ExecuteCommandList(cmd);
        context->DrawRenderers(cull, DrawingSettings(ShaderTagId("Forward"), SortingCriteria::CommonOpaque),
                               FilteringSettings{RenderQueueRange::Opaque()});
        context->Submit();
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(gl->ReadPixels({0, 0, Cell, Cell}, rgba));

        // The model fills a fair part of its cell: a flat model facing the wrong way, or one the
        // camera framing misses, leaves it empty.
        int covered = 0;
        for (size_t p = 0; p < rgba.size(); p += 4) {
            const glm::vec3 c = glm::vec3(rgba[p], rgba[p + 1], rgba[p + 2]) / 255.f;
            if (glm::length(c - glm::vec3(clear)) >= 0.02f) ++covered;
        }
        EXPECT_GT(float(covered) / float(Cell * Cell), 0.03f);
        failed |= ::testing::Test::HasFailure();

        const int cx = int(mi) % Columns, cy = rows - 1 - int(mi) / Columns;  // sheet rows bottom first
        // The frame holds linear colour; the sheet is for eyes, so it gets the display curve.
        for (int y = 0; y < Cell; ++y)
            for (int x = 0; x < Cell; ++x)
                for (int k = 0; k < 4; ++k) {
                    const uint8_t v = rgba[(static_cast<size_t>(y) * Cell + x) * 4 + k];
                    sheet[((static_cast<size_t>(cy) * Cell + y) * Cell * Columns + cx * Cell + x) * 4 + k] =
                        k == 3 ? v : static_cast<uint8_t>(255.f * std::pow(v / 255.f, 1.f / 2.2f) + 0.5f);
                }
        renderers.clear();
    }
    if (failed || std::getenv("PELLOW_SAVE_RENDERS")) {
        const std::string dir = std::string(PELLOW_TEST_OUTPUT_DIR) + "/gfx";
        fs::create_directories(dir);
        WritePng(dir + "/MeshAssetsContactSheet.png", Cell * Columns, Cell * rows, sheet, true);
        std::cerr << "saved " << dir << "/MeshAssetsContactSheet.png\n";
    }
    Shader::Destroy(lit);
    context.reset();
    device.reset();
}

}  // namespace
}  // namespace Engine::Gfx
