// The four rounded-shape effects on real images under a canvas.
#include <gtest/gtest.h>

#include "core/ui/UICircleRadius.h"
#include "core/ui/UIPixelRadius.h"
#include "core/ui/UIRoundButton.h"
#include "core/ui/UISdfHelper.h"
#include "core/ui/UISdfImage.h"
#include "engine/fx/EngineShaders.h"
#include "engine/gfx/Material.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace Corvane::UI {
namespace {

using Engine::UI::Image;

// Sets up one canvas of 400 x 800 in constant pixel size mode, so the shorter screen side in the
// expected smoothness values is 400 and no canvas scaling enters them.
class MeshEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::EngineShaders::SetRoot(std::string(PELLOW_SOURCE_DIR) + "/shaders");
        Engine::GameObject& root = scene.CreateGameObject("Canvas");
        Engine::UI::RectTransform::Require(root);
        canvas = &root.AddComponent<Engine::UI::Canvas>();
        canvas->ScaleMode = Engine::UI::CanvasScaleMode::ConstantPixelSize;
        canvas->UpdateLayout({400, 800});
    }
    // Each call adds a new object under the canvas, so one test can hold several images. The tests
    // attach an effect to the returned image's own game object.
    Image& ImageOf(glm::vec2 size) {
        Engine::GameObject& go = scene.CreateGameObject("Image", &canvas->GetTransform());
        Engine::UI::RectTransform::Require(go).SetSizeDelta(size);
        return go.AddComponent<Image>();
    }
    // Reading the mesh is what makes a pending rebuild happen, so this helper also triggers the
    // effect under test. GetMesh needs a non-const image, hence the cast.
    static void ExpectUv1(const Image& image, glm::vec4 expected) {
        const auto& mesh = const_cast<Image&>(image).GetMesh();
        // An empty mesh would let the loop below pass without comparing anything.
        ASSERT_GT(mesh.Count(), 0);
        for (const auto& v : mesh.Vertices()) {
            EXPECT_FLOAT_EQ(v.Uv1.x, expected.x);
            EXPECT_FLOAT_EQ(v.Uv1.y, expected.y);
            EXPECT_FLOAT_EQ(v.Uv1.z, expected.z);
            EXPECT_FLOAT_EQ(v.Uv1.w, expected.w);
        }
    }

    Engine::Scene scene;
    Engine::UI::Canvas* canvas = nullptr;
};

// The first value is the longer side over the shorter, and the second is half of what exceeds 1.
// For 80 x 200 that is 200 / 80 = 2.5 and (2.5 - 1) / 2 = 0.75; for 300 x 100 it is 3 and 1.
TEST_F(MeshEffectsTest, RoundButtonWritesAspectStraightPartAxisAndSmoothness) {
    struct Case {
        glm::vec2 Size;
        glm::vec4 Expected;
    };
    // Smoothness: 0.005 * min(w, h) / min(400, 800) at world scale 1.
    const Case cases[] = {
        {{100, 100}, {1.f, 0.f, 0.f, 0.005f * 100.f / 400.f}},   // a square: (1, 0, 0, smoothness)
        {{300, 100}, {3.f, 1.f, 1.f, 0.005f * 100.f / 400.f}},   // wide: horizontal flag
        {{80, 200}, {2.5f, 0.75f, 0.f, 0.005f * 80.f / 400.f}},  // tall
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Size.x);
        Image& image = ImageOf(c.Size);
        image.GetGameObject().AddComponent<UIRoundButton>();
        ExpectUv1(image, c.Expected);
    }
}

TEST_F(MeshEffectsTest, SdfImageWritesThresholdAndClampedSmoothness) {
    Image& image = ImageOf({200, 100});
    auto& effect = image.GetGameObject().AddComponent<UISdfImage>();
    effect.SetThreshold(0.4f);
    struct Case {
        float Smoothness;
        float Scale;  // smoothness / shorter side, clamped to [0, 1]
    };
    // The shorter side is 100, so 10 gives 0.1 and a final 0.1 * 100 / 400 = 0.025. 250 would give
    // 2.5 and is clamped to 1, and -5 is clamped to 0.
    const Case cases[] = {{10.f, 0.1f}, {250.f, 1.f}, {-5.f, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Smoothness);
        effect.SetSmoothness(c.Smoothness);
        ExpectUv1(image, {0.4f, c.Scale * 100.f / 400.f, 0.f, 0.f});
    }
    // Changing a field rebuilds the mesh: the new value is in at the next read.
    effect.SetThreshold(0.6f);
    // The loop ended with a smoothness of -5, so the second value stays 0 while the threshold
    // alone changes.
    ExpectUv1(image, {0.6f, 0.f, 0.f, 0.f});
}

TEST_F(MeshEffectsTest, RadiusEffectsWriteTheMaterialAndLeaveTheMesh) {
    Image& panel = ImageOf({100, 40});
    auto material = std::make_shared<Engine::Gfx::Material>();
    panel.SetMaterial(material);
    // With a shorter side of 40, each radius becomes (radius - 20) / 40, clamped to [-0.5, 0]: 10
    // gives -0.25, 0 gives -0.5, 50 is clamped from 0.75 to 0, and 20 gives 0.
    panel.GetGameObject().AddComponent<UIPixelRadius>().SetRadius({10.f, 0.f, 50.f, 20.f});
    // This must come before the material check, because building the mesh is when the effect
    // writes the radius. The zeros show that the vertices carry none of it.
    ExpectUv1(panel, glm::vec4(0.f));
    EXPECT_EQ(material->GetVector(UISdfHelper::RadiusId()), glm::vec4(-0.25f, -0.5f, 0.f, 0.f));

    // A circle sharing the material overwrites the value: graphics share what was written last.
    Image& dot = ImageOf({60, 60});
    dot.SetMaterial(material);
    dot.GetGameObject().AddComponent<UICircleRadius>().SetRadius(15.f);
    // Called only for its side effect: the rebuild writes (15 - 30) / 60 = -0.25 under the same
    // property id as the panel's vector.
    dot.GetMesh();
    EXPECT_FLOAT_EQ(material->GetFloat(UISdfHelper::RadiusId()), -0.25f);

    // Resizing rebuilds, so the value follows the rectangle.
    panel.GetRectTransform().SetSizeDelta({100, 100});
    panel.GetMesh();
    // The shorter side is now 100, so the same radii give (10 - 50) / 100 = -0.4, -0.5, 0 and (20
    // - 50) / 100 = -0.3.
    EXPECT_EQ(material->GetVector(UISdfHelper::RadiusId()), glm::vec4(-0.4f, -0.5f, 0.f, -0.3f));
}

TEST_F(MeshEffectsTest, RadiusEffectsLeaveAGraphicWithoutMaterialAlone) {
    Image& pixel = ImageOf({100, 40});
    pixel.GetGameObject().AddComponent<UIPixelRadius>().SetRadius(glm::vec4(10.f));
    Image& circle = ImageOf({100, 40});
    circle.GetGameObject().AddComponent<UICircleRadius>().SetRadius(10.f);
    // The mesh is read first in each pass, so the effect has had its chance to run before the
    // material is checked. Assigning no material has to stay visible as a null Material(), even
    // though drawing falls back to a default one.
    for (Image* image : {&pixel, &circle}) {
        ExpectUv1(*image, glm::vec4(0.f));
        EXPECT_EQ(image->Material(), nullptr);
        // The shared default material the graphic draws with is not written either.
        EXPECT_FALSE(image->MaterialForRendering()->HasProperty(UISdfHelper::RadiusId()));
    }
}

}  // namespace
}  // namespace Corvane::UI
