/*
 * Checks how a canvas full of images becomes draw calls, using a device that records draws so that
 * no GL context is needed. Each test places images on a 400 x 300 canvas and calls Draw, which
 * renders and submits one frame and returns that frame's records. The tests then compare those
 * records with the renderer's own run, graphic and vertex counts, and look into the recorded mesh
 * for positions and colours.
 */
#include "engine/ui/UIRenderer.h"

#include <gtest/gtest.h>

#include "engine/gfx/NullDevice.h"
#include "engine/gfx/RenderContext.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/UIMaterials.h"
#include "tests/engine/ui/UITestSupport.h"

namespace Engine::UI {
namespace {

class UIRendererTest : public Testing::UIFixture {
protected:
    void SetUp() override {
        Testing::UIFixture::SetUp();
        // One canvas unit equals one pixel here, so mesh positions can be compared with the image
        // rectangles without scaling.
        PixelCanvas({400, 300});
    }
    std::vector<Gfx::NullDevice::DrawRecord> Draw() {
        // Forgets earlier frames, so a test that draws twice sees only the second frame's records.
        device.ClearCalls();
        ui.Render(context, {400, 300});
        context.Submit();
        return device.DrawCalls();
    }

    Gfx::NullDevice device{{400, 300}};
    // Keep this after the device it is built on: members are destroyed in reverse order, so the
    // context goes first.
    Gfx::RenderContext context{device};
    UIRenderer ui;
};

// Seven images give four runs: Back with Panel, IconA with IconB, Rounded, then Front. Front uses
// the same material and texture as Back but cannot join it, because that would draw it beneath the
// images between them.
TEST_F(UIRendererTest, NeighboursSharingMaterialAndTextureShareADrawInSiblingOrder) {
    const uint8_t red[4] = {255, 0, 0, 255};
    const Gfx::TextureHandle icon = Gfx::Texture::FromPixels(1, 1, red, "Icon");
    ImageAt("Back", {200, 150}, {400, 300});
    ImageAt("Panel", {200, 150}, {300, 200});
    ImageAt("IconA", {100, 150}, {50, 50}).SetSprite(Gfx::Sprite::FromTexture(icon));
    ImageAt("IconB", {160, 150}, {50, 50}).SetSprite(Gfx::Sprite::FromTexture(icon));
    auto shape = UIMaterials::CreateShape(UIShape::RoundedRect);
    ImageAt("Rounded", {300, 150}, {80, 40}).SetMaterial(shape);
    ImageAt("Invisible", {300, 150}, {80, 40}).SetColor({1, 1, 1, 0});
    ImageAt("Front", {200, 20}, {100, 20});

    const auto draws = Draw();
    ASSERT_EQ(ui.RunCount(), 4);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(ui.GraphicCount(), 6);
    // The image with zero alpha is dropped, leaving six quads of four vertices, 24 in all.
    EXPECT_EQ(ui.VertexCount(), 6 * 4);
    for (int i = 0; i < 4; ++i) {
        // All runs live in one mesh, with run i as submesh i.
        EXPECT_EQ(draws[size_t(i)].SubMesh, i);
        EXPECT_EQ(draws[size_t(i)].SourceMaterial, ui.RunMaterial(i));
        EXPECT_FALSE(draws[size_t(i)].State.ZWrite);
        EXPECT_TRUE(draws[size_t(i)].State.Blend);
    }
    const int mainTex = UIMaterials::MainTexId();
    EXPECT_EQ(ui.RunMaterial(0)->GetTexture(mainTex).Texture, UIMaterials::WhiteTexture());
    EXPECT_EQ(ui.RunMaterial(1)->GetTexture(mainTex).Texture, icon);
    EXPECT_EQ(ui.RunMaterial(2)->GetShader(), shape->GetShader());
    EXPECT_EQ(ui.RunMaterial(3)->GetShader(), UIMaterials::Default()->GetShader());

    // The batch is in screen pixels: the back image covers the screen.
    const Gfx::Mesh* mesh = Gfx::Mesh::Get(draws[0].Mesh);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->SubMeshCount(), 4);
    EXPECT_EQ(mesh->Position(0), glm::vec3(0, 0, 0));
    // Vertex 2 is the corner opposite vertex 0: a 400 x 300 image centred at (200, 150) spans (0,
    // 0) to (400, 300).
    EXPECT_EQ(mesh->Position(2), glm::vec3(400, 300, 0));
}

TEST_F(UIRendererTest, TintAndValuesWrittenToASharedMaterialReachTheDrawWithoutRebuilding) {
    auto shape = UIMaterials::CreateShape(UIShape::Circle);
    Image& a = ImageAt("A", {100, 100}, {50, 50});
    a.SetMaterial(shape);
    Draw();
    // Taken after the first draw, which builds the mesh, so any later increase would come from the
    // tint or the material value.
    const int rebuilds = a.RebuildCount();
    shape->SetFloat("Radius", -0.25f);
    a.SetTint({0.5f, 0.5f, 0.5f, 1.f});
    Draw();
    EXPECT_EQ(a.RebuildCount(), rebuilds);
    EXPECT_EQ(ui.RunMaterial(0)->GetFloat(Gfx::Shader::PropertyToID("Radius")), -0.25f);
    const Gfx::Mesh* mesh = Gfx::Mesh::Get(device.DrawCalls().at(0).Mesh);
    // Reads the first vertex's colour straight from stream 0 at the attribute's byte offset. The
    // image is white, so the result equals the tint.
    const auto* color = reinterpret_cast<const glm::vec4*>(
        mesh->StreamData(0).data() + mesh->Attribute(Gfx::VertexAttribute::Color).Offset);
    EXPECT_EQ(*color, glm::vec4(0.5f, 0.5f, 0.5f, 1.f));
}

// Covers two ways to be hidden: an inactive object under a live canvas, then an active object
// under a disabled canvas.
TEST_F(UIRendererTest, NothingToDrawQueuesNothing) {
    Image& only = ImageAt("Hidden", {100, 100}, {50, 50});
    only.GetGameObject().SetActive(false);
    EXPECT_TRUE(Draw().empty());
    EXPECT_EQ(ui.RunCount(), 0);
    only.GetGameObject().SetActive(true);
    canvas->SetEnabled(false);
    EXPECT_TRUE(Draw().empty());
}

}  // namespace
}  // namespace Engine::UI
