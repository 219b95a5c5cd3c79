/*
 * Checks the arithmetic behind rounded shapes: a corner radius turned into a number from -0.5 to
 * 0, and an edge smoothness expressed as a fraction of the screen. The radius table runs through
 * both the scalar and the vector form. The smoothness test needs a real canvas and rectangle,
 * because the result depends on the scale the canvas gives its children.
 */
#include "core/ui/UISdfHelper.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"

namespace Corvane::UI {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(UISdfHelperTest, CalculateNormalisesRadiiAgainstTheShorterSide) {
    struct Case {
        float Radius;
        glm::vec2 Size;
        float Expected;
    };
    // The result is (radius - half the shorter side) / shorter side, clamped to [-0.5, 0]. A
    // radius of 50 on 100 x 40 would give 0.75 and becomes 0, -30 would give -1.25 and becomes
    // -0.5, and 5 on 50 x 100 gives (5 - 25) / 50 = -0.4.
    const Case cases[] = {
        {10.f, {100, 40}, -0.25f},  // (10 - 20) / 40
        {0.f, {100, 40}, -0.5f},   {50.f, {100, 40}, 0.f},  {20.f, {100, 40}, 0.f},
        {-30.f, {100, 40}, -0.5f},                                               // clamped
        {25.f, {50, 100}, 0.f},    {5.f, {50, 100}, -0.4f}, {0.f, {0, 0}, 0.f},  // 0 / 0 is not a number: 0
        {NaN, {100, 40}, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Radius << " on " << c.Size.x << "x" << c.Size.y);
        EXPECT_FLOAT_EQ(UISdfHelper::Calculate(c.Radius, c.Size), c.Expected);
        // All four components hold the same radius, so one of them is enough to compare with the
        // scalar form.
        EXPECT_FLOAT_EQ(UISdfHelper::Calculate(glm::vec4(c.Radius), c.Size).z, c.Expected);
    }
    // Different radii in one vector show that each component is worked out on its own; 30 would
    // give 0.25 and is clamped to 0.
    EXPECT_EQ(UISdfHelper::Calculate(glm::vec4(10.f, 0.f, 50.f, 30.f), {100, 40}),
              glm::vec4(-0.25f, -0.5f, 0.f, 0.f));
    // The scalar form falls back to the width when the height is not a number; the vector form
    // takes a plain minimum.
    EXPECT_FLOAT_EQ(UISdfHelper::Calculate(10.f, {40, NaN}), -0.25f);
}

TEST(UISdfHelperTest, AnalyticalSmoothnessIsAFractionOfTheShorterScreenSide) {
    Engine::Scene scene;
    Engine::GameObject& root = scene.CreateGameObject("Canvas");
    Engine::UI::RectTransform::Require(root);
    auto& canvas = root.AddComponent<Engine::UI::Canvas>();
    // Width and height shrink by the same factor, so the scale is 1/3 whichever side the canvas
    // matches.
    canvas.UpdateLayout({360, 640});  // a third of the 1080 x 1920 reference
    Engine::GameObject& go = scene.CreateGameObject("Panel", &root.GetTransform());
    auto& rect = Engine::UI::RectTransform::Require(go);
    rect.SetSizeDelta({300, 120});
    // s * scale * min(w, h) / min(screen) = (1/3) * 0.5 * 120 / 360
    EXPECT_NEAR(UISdfHelper::AnalyticalSmoothness(rect, 0.5f), 120.f / 6.f / 360.f, 1e-6f);
    // An explicit screen size replaces only the divisor: the canvas scale stays 1/3, giving 20 /
    // 1080 instead of 20 / 360.
    EXPECT_NEAR(UISdfHelper::AnalyticalSmoothness(rect, 0.5f, {1080, 1920}), 120.f / 6.f / 1080.f, 1e-6f);
    // With a height that is not a number the width is taken as the shorter side, so 300 / 6 = 50
    // is divided by 360.
    rect.SetSizeDelta({300, NaN});
    EXPECT_NEAR(UISdfHelper::AnalyticalSmoothness(rect, 0.5f), 300.f / 6.f / 360.f, 1e-6f);
}

}  // namespace
}  // namespace Corvane::UI
