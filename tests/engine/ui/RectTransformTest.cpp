/*
 * Checks how anchors, pivot, position and size combine into rectangles, and how these behave when
 * the canvas is rescaled, an object is moved directly or a copy gets a new parent. A RectLayout
 * lists the lower anchor, the upper anchor, the pivot, the anchored position and the size. Results
 * are read in three spaces: local to the pivot, in canvas units, and in screen pixels. Tests that
 * do not call PixelCanvas work against the 1080 x 1920 reference.
 */
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/UITestSupport.h"

namespace Engine::UI {
namespace {

class RectTransformTest : public Testing::UIFixture {};

// A mismatch is reported at these lines, so in the loops the SCOPED_TRACE is what names the
// failing case.
void ExpectNear(glm::vec2 actual, glm::vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(RectTransformTest, AnchorsPivotAndSizeGiveTheCorners) {
    PixelCanvas({400, 200});
    struct Case {
        const char* Name;
        Testing::RectLayout Layout;
        glm::vec2 BottomLeft, TopRight;
    };
    // Size is added to the span between the anchors. Stretched over 400 x 200, a size of (-20,
    // -40) gives 380 x 160, centred by the pivot. With both anchors at the top left, (10, -20)
    // puts the pivot corner at (10, 180), and the height of 50 reaches down to 130.
    const Case cases[] = {
        {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}}, {150, 75}, {250, 125}},
        {"top-left inset", {{0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}}, {10, 130}, {110, 180}},
        {"stretched with margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}}, {10, 20}, {390, 180}},
        {"bottom strip", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 30}}, {0, 5}, {400, 35}},
        {"bottom-right pivot", {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {50, 50}}, {340, 10}, {390, 60}},
        {"offset pivot in stretch", {{0, 0}, {1, 1}, {0, 0}, {5, 5}, {0, 0}}, {5, 5}, {405, 205}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RectTransform& rect = MakeRect(c.Name, c.Layout);
        glm::vec3 corners[4];
        // The corners come clockwise from the bottom left: bottom left, top left, top right,
        // bottom right.
        rect.GetWorldCorners(corners);
        ExpectNear(corners[0], c.BottomLeft);
        ExpectNear(corners[1], {c.BottomLeft.x, c.TopRight.y});
        ExpectNear(corners[2], c.TopRight);
        ExpectNear(corners[3], {c.TopRight.x, c.BottomLeft.y});
        const Rect local = rect.GetRect();
        // The local rectangle is measured from the pivot: a centred 100 x 50 one starts at (-50,
        // -25).
        ExpectNear(local.Min, -c.Layout.Pivot * local.Size);
        ExpectNear(local.Size, c.TopRight - c.BottomLeft);
        EXPECT_EQ(rect.AnchoredPosition(), c.Layout.Position);
    }
}

TEST_F(RectTransformTest, ScreenRectFollowsTheCanvasScaleWhileTheCanvasRectStays) {
    RectTransform& panel = MakeRect("Panel", {{1, 1}, {1, 1}, {1, 1}, {-40, -40}, {200, 100}});
    RectTransform& child =
        MakeRect("Child", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}}, &panel.GetTransform());
    struct Case {
        glm::ivec2 Screen;
        glm::vec2 Min, Max;
    };
    const Case cases[] = {{{1080, 1920}, {840, 1780}, {1040, 1880}},
                          {{360, 640}, {280, 1780 / 3.f}, {1040 / 3.f, 1880 / 3.f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Screen.x);
        canvas->UpdateLayout(c.Screen);
        const Rect screen = panel.ScreenRect();
        ExpectNear(screen.Min, c.Min);
        ExpectNear(screen.Max(), c.Max);
        const Rect inCanvas = panel.CanvasRect();
        // Canvas coordinates start at the canvas centre and ignore the scale, so both screens give
        // (540 - 240, 960 - 140) = (300, 820).
        ExpectNear(inCanvas.Min, {1080 / 2.f - 240, 1920 / 2.f - 140});
        ExpectNear(inCanvas.Size, {200, 100});
        const float scale = float(c.Screen.x) / 1080.f;
        EXPECT_NEAR(panel.GetTransform().LossyScale().z, scale, 1e-5f);
        const Rect inner = child.ScreenRect();
        // A stretched child with size -20 keeps 10 units free on each side, which is 10 pixels at
        // scale 1 and a third of that on the small screen.
        ExpectNear(inner.Min, c.Min + 10.f * scale);
        ExpectNear(inner.Size, glm::vec2(180, 80) * scale);
    }
}

TEST_F(RectTransformTest, DirectMovesBecomeTheAnchoredPositionAndParentResizesKeepIt) {
    canvas->MatchWidthOrHeight = 0.f;  // width decides the scale: taller screens only add room
    RectTransform& topRight = MakeRect("TopRight", {{1, 1}, {1, 1}, {1, 1}, {-40, -40}, {200, 100}});
    RectTransform& knob = MakeRect("Knob", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50}});

    // The joystick places its base by world position: pixels on the screen.
    knob.GetTransform().SetPosition({300.f, 400.f, 0.f});
    // The anchor is the canvas centre, (540, 960), so the world position turns into the offset
    // (-240, -560).
    ExpectNear(knob.AnchoredPosition(), {300.f - 540.f, 400.f - 960.f});
    // Another layout at the same size must keep the moved position and not put the knob back in
    // the centre.
    canvas->UpdateLayout({1080, 1920});
    ExpectNear(knob.ScreenRect().Center(), {300.f, 400.f});

    canvas->UpdateLayout({1080, 2400});
    // The screen grew by 480 at an unchanged scale of 1. The panel follows the top edge to 2400 -
    // 40 = 2360, while the centre, and the knob with it, rises by 240.
    ExpectNear(topRight.ScreenRect().Max(), {1040, 2360});
    ExpectNear(topRight.AnchoredPosition(), {-40, -40});
    // Centre-anchored: keeps its offset from the centre of the taller screen.
    ExpectNear(knob.ScreenRect().Center(), {300.f, 400.f + 240.f});
}

TEST_F(RectTransformTest, AReparentedCopyKeepsItsLocalLayoutUnderTheNewParent) {
    GameObject& model = scene.CreateTemplate("Popup");
    RectTransform& modelRect = RectTransform::Require(model);
    modelRect.SetAnchors({0, 0}, {1, 0});
    modelRect.SetPivot({0.5f, 0});
    modelRect.SetSizeDelta({-100, 300});
    modelRect.SetAnchoredPosition({0, 50});

    GameObject& copy = scene.Instantiate(model);
    // Passing false keeps the anchored position and size as they are and lets the anchors work on
    // the new parent. The width becomes 1080 - 100 = 980, from 50 to 1030.
    copy.GetTransform().SetParent(&canvas->GetTransform(), /*worldPositionStays=*/false);
    // No layout pass runs in between, so the rectangle has to be right straight after the change
    // of parent.
    const Rect screen = RectTransform::Require(copy).ScreenRect();
    ExpectNear(screen.Min, {50, 50});
    ExpectNear(screen.Max(), {1030, 350});
}

}  // namespace
}  // namespace Engine::UI
