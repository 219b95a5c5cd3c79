/*
 * Checks that a text label keeps its mesh in step with its text, size and visible-character limit.
 * After a setter, GetMesh and QuadCount have to reflect the new state, with shorter texts fitting
 * into the existing buffers. The label also has to be registered with the render world, yet count
 * as renderable only while it is active and has something to draw. Labels instantiated from a
 * template start with its text but own separate meshes.
 */
#include "engine/text/TextMesh.h"

#include <gtest/gtest.h>

#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/RenderWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/text/Font.h"
#include "tests/engine/text/TextTestSupport.h"

namespace Engine {
namespace {

TEST(TextMesh, BuildsFourVerticesPerVisibleGlyphAndRebuildsOnlyAfterAChange) {
    ASSERT_TRUE(Testing::GameFont());
    Scene scene;
    TextMesh& label = scene.CreateGameObject("Label").AddComponent<TextMesh>();
    label.SetText("- 25$");
    label.SetFontSize(0.5f);
    const Gfx::Mesh* mesh = Gfx::Mesh::Get(label.GetMesh());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(label.QuadCount(), 4);  // the space draws nothing
    // Each quad is two triangles, so four visible glyphs need 24 indices. The vertex check below
    // is only a lower bound, which leaves room for spare capacity.
    EXPECT_EQ(mesh->GetSubMesh(0).IndexCount, 4 * 6);
    EXPECT_GE(mesh->VertexCount(), 16);
    // Centred on the object by default.
    const Gfx::Bounds b = mesh->GetBounds();
    EXPECT_NEAR(b.Center.x, 0.f, 0.05f);
    EXPECT_NEAR(b.Center.y, 0.f, 0.1f);
    EXPECT_GT(b.Extents.x, 0.5f);

    // Recorded before the edits, so the later comparison shows whether the buffers were laid out
    // anew.
    const uint32_t layout = mesh->LayoutVersion();
    label.SetMaxVisibleCharacters(2);
    EXPECT_EQ(label.QuadCount(), 1);  // "-" and the space
    EXPECT_EQ(Gfx::Mesh::Get(label.GetMesh())->GetSubMesh(0).IndexCount, 6);
    label.SetText("- 7$");
    // A negative limit shows everything again: "- 7$" has four characters, three of them drawn.
    label.SetMaxVisibleCharacters(-1);
    EXPECT_EQ(label.QuadCount(), 3);
    EXPECT_EQ(mesh->LayoutVersion(), layout) << "a shorter text reuses the buffers";

    // The label is a renderer the pipeline can find, with the text material and the atlas.
    const auto& renderers = Gfx::RenderWorld::Renderers();
    EXPECT_NE(std::find(renderers.begin(), renderers.end(), static_cast<Gfx::Renderer*>(&label)),
              renderers.end());
    EXPECT_TRUE(label.IsRenderable());
    ASSERT_NE(label.GetMaterial(), nullptr);
    EXPECT_EQ(label.GetMaterial()->GetTexture(Gfx::Shader::PropertyToID("_MainTex")).Texture,
              label.GetFont()->AtlasTexture());
    EXPECT_GE(label.GetMaterial()->FindPassByLightMode("ZoruzOzuzeVA"), 0);
    label.SetText("");
    EXPECT_FALSE(label.IsRenderable());
    label.GetGameObject().SetActive(false);
    // The text is not empty here, so only the inactive object can keep the label from being
    // renderable.
    label.SetText("x");
    EXPECT_FALSE(label.IsRenderable());
}

TEST(TextMesh, CopiesOfATemplateLabelBuildTheirOwnMesh) {
    ASSERT_TRUE(Testing::GameFont());
    Scene scene;
    GameObject& model = scene.CreateTemplate("Label");
    TextMesh& modelText = model.AddComponent<TextMesh>();
    modelText.SetText("Gold");
    GameObject& a = scene.Instantiate(model);
    GameObject& b = scene.Instantiate(model);
    TextMesh& ta = *a.GetComponent<TextMesh>();
    TextMesh& tb = *b.GetComponent<TextMesh>();
    EXPECT_EQ(tb.Text(), "Gold");
    ta.SetText("Gems");
    EXPECT_NE(ta.GetMesh(), tb.GetMesh());
    EXPECT_EQ(ta.QuadCount(), 4);
    EXPECT_EQ(tb.Text(), "Gold");
    EXPECT_FALSE(modelText.IsRenderable()) << "templates are never drawn";
    // The handle is taken first because `ta` must not be used once its object is destroyed.
    const Gfx::MeshHandle mesh = ta.GetMesh();
    scene.Destroy(&a);
    scene.FlushDestroyed();
    EXPECT_EQ(Gfx::Mesh::Get(mesh), nullptr) << "the mesh goes with the label";
}

}  // namespace
}  // namespace Engine
