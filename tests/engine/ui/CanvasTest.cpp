/*
 * Checks how a canvas turns a screen size into a scale factor and a root rectangle, how safe-area
 * insets shrink a child, and in which order graphics are collected. UpdateLayout takes the screen
 * size in pixels; the scale and the rectangles are read after it. The reference layout is 1080 x
 * 1920, so that screen gives scale 1.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/ui/SafeArea.h"
#include "tests/engine/ui/UITestSupport.h"

namespace Engine::UI {
namespace {

class CanvasTest : public Testing::UIFixture {};

TEST_F(CanvasTest, ScalesTheReferenceLayoutToTheScreen) {
    struct Case {
        glm::ivec2 Screen;
        float Match;
        float Scale;
    };
    // Match 0 uses the width ratio, 1 the height ratio, and 0.5 the square root of their product.
    // For 1080 x 2400 the ratios are 1 and 1.25, giving 1, 1.25 or about 1.118. For the landscape
    // screen they cancel out to 1.
    const Case cases[] = {
        {{360, 640}, 0.5f, 1.f / 3.f},
        {{1080, 1920}, 0.5f, 1.f},
        {{720, 1280}, 0.f, 2.f / 3.f},
        {{1080, 2400}, 0.f, 1.f},
        {{1080, 2400}, 1.f, 1.25f},
        {{1080, 2400}, 0.5f, std::sqrt(1.25f)},
        {{1920, 1080}, 0.5f, std::sqrt((1920.f / 1080.f) * (1080.f / 1920.f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Screen.x << "x" << c.Screen.y << " match " << c.Match);
        canvas->MatchWidthOrHeight = c.Match;
        canvas->UpdateLayout(c.Screen);
        EXPECT_NEAR(canvas->ScaleFactor(), c.Scale, 1e-5f);
        const RectTransform& root = canvas->Root();
        // The root is sized in canvas units: 1080 x 2400 at scale 1.25 is 864 x 1920. ScreenRect
        // multiplies the scale back in and must cover the screen exactly.
        EXPECT_NEAR(root.Size().x, float(c.Screen.x) / c.Scale, 1e-2f);
        EXPECT_NEAR(root.Size().y, float(c.Screen.y) / c.Scale, 1e-2f);
        const Rect screen = root.ScreenRect();
        EXPECT_NEAR(screen.Min.x, 0.f, 1e-2f);
        EXPECT_NEAR(screen.Min.y, 0.f, 1e-2f);
        EXPECT_NEAR(screen.Max().x, float(c.Screen.x), 1e-2f);
        EXPECT_NEAR(screen.Max().y, float(c.Screen.y), 1e-2f);
    }
}

TEST_F(CanvasTest, FitReferenceKeepsTheWholeLayoutOnScreen) {
    canvas->ScaleMode = CanvasScaleMode::FitReference;
    struct Case {
        glm::ivec2 Screen;
        float Scale;
    };
    const Case cases[] = {
        {{1170, 2532}, 1170.f / 1080.f},  // a tall phone: the width decides, the height gains room
        {{1536, 2048}, 2048.f / 1920.f},  // a tablet: the height decides, the width gains room
        {{360, 640}, 1.f / 3.f},          // the reference shape: as before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Screen.x << "x" << c.Screen.y);
        canvas->UpdateLayout(c.Screen);
        EXPECT_NEAR(canvas->ScaleFactor(), c.Scale, 1e-5f);
        // The smaller ratio wins, so neither side drops below the reference. The tablet's ratios
        // are about 1.42 and 1.07; taking 1.07 makes the root 1440 units wide and 1920 high.
        EXPECT_GE(canvas->Root().Size().x, 1080.f - 1e-2f);
        EXPECT_GE(canvas->Root().Size().y, 1920.f - 1e-2f);
    }
}

TEST_F(CanvasTest, SafeAreaKeepsItsRectangleInsideTheInsets) {
    Canvas::SetSafeAreaInsets({0.f, 60.f, 0.f, 120.f});
    RectTransform& safe = MakeRect("Safe", {});
    safe.GetGameObject().AddComponent<SafeArea>();
    RectTransform& bar =
        MakeRect("TopBar", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}}, &safe.GetTransform());
    // The insets are screen pixels, not canvas units: at 360 x 640 the scale is a third, yet the
    // area still runs from 60 to 520.
    for (glm::ivec2 screen : {glm::ivec2(1080, 1920), glm::ivec2(360, 640)}) {
        SCOPED_TRACE(screen.x);
        canvas->UpdateLayout(screen);
        const Rect area = safe.ScreenRect();
        EXPECT_NEAR(area.Min.y, 60.f, 1e-2f);
        EXPECT_NEAR(area.Max().y, float(screen.y) - 120.f, 1e-2f);
        EXPECT_NEAR(area.Size.x, float(screen.x), 1e-2f);
        EXPECT_NEAR(bar.ScreenRect().Max().y, float(screen.y) - 120.f, 1e-2f);
    }
}

TEST_F(CanvasTest, GraphicsDrawInSiblingOrderSkippingHiddenOnes) {
    Image& back = ImageAt("Back", {100, 100}, {50, 50});
    Image& front = ImageAt("Front", {100, 100}, {50, 50});
    Image& child = ImageAt("FrontChild", {10, 10}, {5, 5}, &front.GetTransform());
    Image& off = ImageAt("Disabled", {100, 100}, {50, 50});
    // A disabled component and an inactive object both drop out, and an inactive object takes its
    // whole subtree with it.
    off.SetEnabled(false);
    Image& hidden = ImageAt("InactiveParent", {100, 100}, {50, 50});
    ImageAt("UnderInactive", {0, 0}, {5, 5}, &hidden.GetTransform());
    hidden.GetGameObject().SetActive(false);

    std::vector<Graphic*> order;
    canvas->CollectGraphics(order);
    EXPECT_EQ(order, (std::vector<Graphic*>{&back, &front, &child}));

    // Only the sibling order changes here. Front and its child stay together, parent first, and
    // Back now follows both.
    back.GetTransform().SetAsLastSibling();
    order.clear();
    canvas->CollectGraphics(order);
    EXPECT_EQ(order, (std::vector<Graphic*>{&front, &child, &back}));
}

}  // namespace
}  // namespace Engine::UI
