// Pixel test of the UI on the offscreen GL device: signed-distance panels (rounded rectangle, circle,
// pill) and a text label on a 1080 x 1920 canvas drawn at 360 x 640. The frame is saved under
// PELLOW_TEST_OUTPUT_DIR/ui/.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/gfx/GlDevice.h"
#include "engine/gfx/ImageIo.h"
#include "engine/gfx/RenderContext.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/platform/sdl/GlContext.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/UIMaterials.h"
#include "engine/ui/UIRenderer.h"
#include "tests/engine/ui/UITestSupport.h"

namespace Engine::UI {
namespace {

constexpr int W = 360, H = 640;

// Writes the pill parameters the round-button effect writes for a wide rectangle (the effects
// themselves live in a later layer and are tested there against these numbers).
class PillParameters : public BaseMeshEffect {
public:
    void ModifyMesh(VertexList& vertices) override {
        const glm::vec2 size = RectTransform::Require(GetGameObject()).GetRect().Size;
        const float f = size.x / size.y;
        for (int i = 0; i < vertices.Count(); ++i) {
            UIVertex v = vertices.Get(i);
            v.Uv1 = {f, (f - 1.f) * 0.5f, 1.f, 0.001f};
            vertices.Set(i, v);
        }
    }
};

struct Frame {
    std::vector<uint8_t> Rgba;  // bottom row first
    float Luminance(int x, int y) const {
        const uint8_t* p = &Rgba[(static_cast<size_t>(y) * W + x) * 4];
        return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.f;
    }
    // Fraction of pixels of [x0, x1) x [y0, y1) brighter than `threshold`.
    float Ink(int x0, int y0, int x1, int y1, float threshold = 0.5f) const {
        int ink = 0, all = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, H); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, W); ++x, ++all)
                ink += Luminance(x, y) > threshold;
        return all ? float(ink) / float(all) : 0.f;
    }
    int Partial(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const float l = Luminance(x, y);
                n += l > 0.05f && l < 0.95f;
            }
        return n;
    }
};

class UIRenderTest : public Testing::UIFixture {
protected:
    static void SetUpTestSuite() {
        s_gl = GlContext::Create(
            {.Width = 64, .Height = 64, .Title = "UI pixel tests", .Offscreen = true, .VSync = false},
            s_error);
    }
    static void TearDownTestSuite() { s_gl.reset(); }

    void SetUp() override {
        if (!s_gl) GTEST_SKIP() << "No GL context: " << s_error;
        Testing::UIFixture::SetUp();
        s_gl->MakeCurrent();
        device = std::make_unique<Gfx::GlDevice>(glm::ivec2(64, 64));
        context = std::make_unique<Gfx::RenderContext>(*device);
        target = Gfx::RenderTarget::Create({.Width = W, .Height = H});
    }
    void TearDown() override {
        if (!s_gl) return;
        Testing::UIFixture::TearDown();
        ui.reset();
        Gfx::RenderTarget::Destroy(target);
        context.reset();
        device.reset();
    }

    Frame Draw(const std::string& name) {
        Gfx::CommandList cmd;
        cmd.SetRenderTarget(Gfx::RenderTargetIdentifier(target), Gfx::LoadAction::DontCare,
                            Gfx::StoreAction::Store);
        cmd.ClearRenderTarget(true, true, {0, 0, 0, 1});
        context->ExecuteCommandList(cmd);
        ui->Render(*context, {W, H});
        context->Submit();
        Frame frame;
        EXPECT_TRUE(device->ReadPixels(target, {0, 0, W, H}, frame.Rgba));
        const std::string dir = std::string(PELLOW_TEST_OUTPUT_DIR) + "/ui";
        std::filesystem::create_directories(dir);
        Gfx::WritePng(dir + "/" + name + ".png", W, H, frame.Rgba, /*bottomUp=*/true);
        return frame;
    }
    // A white shape centred at `centre` (reference units) with the given material.
    Image& Shape(const char* name, glm::vec2 centre, glm::vec2 size, UIShape shape) {
        Image& image = ImageAt(name, centre, size);
        image.SetMaterial(UIMaterials::CreateShape(shape));
        return image;
    }

    static inline std::unique_ptr<GlContext> s_gl;
    static inline std::string s_error;
    std::unique_ptr<Gfx::GlDevice> device;
    std::unique_ptr<Gfx::RenderContext> context;
    std::unique_ptr<UIRenderer> ui = std::make_unique<UIRenderer>();
    Gfx::RenderTargetHandle target;
};

TEST_F(UIRenderTest, RoundedPanelsAndALabelDrawWithCleanEdges) {
    // Reference units; the canvas draws them at a third of their size.
    // "Radius" as the radius effects normalise it: (r - m / 2) / m for the shorter side m, so 120 on
    // 600 x 400 is -0.2 and half the side of a square is 0.
    Image& rounded = Shape("Rounded", {300, 1500}, {600, 400}, UIShape::RoundedRect);
    rounded.Material()->SetVector("Radius", glm::vec4(-0.2f));
    Image& circle = Shape("Circle", {810, 1500}, {300, 300}, UIShape::Circle);
    circle.Material()->SetFloat("Radius", 0.f);
    Image& pill = Shape("Pill", {540, 1000}, {900, 200}, UIShape::Pill);
    pill.GetGameObject().AddComponent<PillParameters>();
    RectTransform& box = MakeRect("Label", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {540, 450}, {900, 200}});
    Text& label = box.GetGameObject().AddComponent<Text>();
    label.SetText("Level: 1");
    label.SetFontSize(120.f);
    label.SetAlignment(HorizontalAlignment::Center, VerticalAlignment::Middle);

    const Frame f = Draw("panels_and_label");

    // Rounded rectangle: 200 x 133 px at (100, 500) with 40 px corners.
    EXPECT_GT(f.Ink(30, 450, 170, 550), 0.99f) << "panel inside filled";
    EXPECT_LT(f.Ink(0, 559, 9, 567, 0.05f), 0.01f) << "top-left corner outside the arc empty";
    EXPECT_LT(f.Ink(191, 434, 200, 442, 0.05f), 0.01f) << "bottom-right corner empty";
    EXPECT_GT(f.Ink(95, 560, 105, 564), 0.99f) << "straight top edge reaches the rectangle's edge";

    // Circle: radius 50 px around (270, 500); a disc fills pi/4 of its square.
    EXPECT_NEAR(f.Ink(220, 450, 320, 550), 3.14159f / 4.f, 0.03f);
    EXPECT_LT(f.Ink(220, 540, 230, 550, 0.05f), 0.01f) << "square corner outside the disc";
    EXPECT_GT(f.Partial(220, 450, 320, 550), 40) << "anti-aliased rim";

    // Pill: 300 x 67 px at (180, 333); round ends, straight sides.
    EXPECT_GT(f.Ink(60, 310, 300, 356), 0.99f);
    EXPECT_LT(f.Ink(30, 361, 38, 367, 0.05f), 0.01f) << "end cap corner empty";
    EXPECT_GT(f.Ink(32, 330, 36, 337), 0.99f) << "the cap reaches the end on the axis";
    EXPECT_GT(f.Ink(150, 362, 210, 366), 0.99f) << "straight top runs to the edge";

    // Label: ink inside its laid-out block, nothing around it.
    const Rect block = box.ScreenRect();
    const glm::vec2 lo = glm::vec2(label.Layout().BlockMin) / 3.f + block.Center();
    const glm::vec2 hi = glm::vec2(label.Layout().BlockMax) / 3.f + block.Center();
    const float ink = f.Ink(int(lo.x), int(lo.y), int(hi.x) + 1, int(hi.y) + 1);
    EXPECT_GT(ink, 0.12f);
    EXPECT_LT(ink, 0.6f);
    EXPECT_LT(f.Ink(0, 0, W, int(lo.y) - 3, 0.1f), 1e-4f) << "nothing below the label";
}

}  // namespace
}  // namespace Engine::UI
