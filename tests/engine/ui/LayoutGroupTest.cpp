/*
 * Checks where layout groups put their children, by comparing screen rectangles with positions
 * worked out by hand. The canvas has one unit per pixel, so paddings, spacings and sizes add up
 * directly. Children are placed during UpdateLayout, so it has to run after the setup and again
 * after a change of sibling order.
 */
#include "engine/ui/LayoutGroup.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/UITestSupport.h"

namespace Engine::UI {
namespace {

class LayoutGroupTest : public Testing::UIFixture {
protected:
    void SetUp() override {
        Testing::UIFixture::SetUp();
        PixelCanvas({1000, 1000});
    }
};

TEST_F(LayoutGroupTest, VerticalGroupStacksActiveRowsTopDownInSiblingOrder) {
    // A 400 x 600 list whose top-left corner sits at (100, 900) on the screen.
    RectTransform& list = MakeRect("Rows", {{0, 0}, {0, 0}, {0, 1}, {100, 900}, {400, 600}});
    auto& group = list.GetGameObject().AddComponent<VerticalLayoutGroup>();
    // The checks below show the order: left 10, right 20, top 30. Rows therefore start at 100 + 10
    // = 110, are 400 - 10 - 20 = 370 wide, and the first one's top is at 900 - 30 = 870.
    group.Padding = {10, 20, 30, 40};
    group.Spacing = 5;
    group.ControlChildWidth = true;
    RectTransform& a =
        MakeRect("A", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {77, 77}, {50, 100}}, &list.GetTransform());
    RectTransform& b = MakeRect("B", {{0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 50}}, &list.GetTransform());
    RectTransform& gone = MakeRect("Gone", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 500}}, &list.GetTransform());
    RectTransform& c = MakeRect("C", {{0, 0}, {0, 0}, {1, 1}, {0, 0}, {80, 100}}, &list.GetTransform());
    // An inactive row takes neither height nor spacing. C sits 100 + 5 + 50 + 5 = 160 below the
    // first row's top, as if Gone were not there.
    gone.GetGameObject().SetActive(false);
    canvas->UpdateLayout();

    struct Row {
        RectTransform* Rect;
        float Top, Height;
    };
    const Row rows[] = {{&a, 900 - 30, 100}, {&b, 900 - 30 - 105, 50}, {&c, 900 - 30 - 160, 100}};
    // The rows were made with different anchors, pivots, widths and positions, yet they all end up
    // with the same left edge and width. Their heights stay their own.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Rect->GetGameObject().Name());
        const Rect r = row.Rect->ScreenRect();
        EXPECT_NEAR(r.Max().y, row.Top, 1e-3f);
        EXPECT_NEAR(r.Size.y, row.Height, 1e-3f);
        EXPECT_NEAR(r.Min.x, 110.f, 1e-3f);
        EXPECT_NEAR(r.Size.x, 370.f, 1e-3f);
    }

    // Moving a row to the end (as the shops do when they append one) reorders the stack.
    a.GetTransform().SetAsLastSibling();
    canvas->UpdateLayout();
    EXPECT_NEAR(b.ScreenRect().Max().y, 870.f, 1e-3f);
    // The order is now B, C, A: 50 + 5 for B and 100 + 5 for C put A's top at 710.
    EXPECT_NEAR(a.ScreenRect().Max().y, 870.f - 55.f - 105.f, 1e-3f);
}

TEST_F(LayoutGroupTest, HorizontalGroupCentresItsRowWithoutTouchingSizes) {
    RectTransform& bar = MakeRect("Bar", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {500, 100}});
    auto& group = bar.GetGameObject().AddComponent<HorizontalLayoutGroup>();
    group.Spacing = 10;
    group.ChildAlignment = TextAnchor::MiddleCenter;
    RectTransform& a = MakeRect("A", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {100, 40}}, &bar.GetTransform());
    RectTransform& b = MakeRect("B", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {190, 60}}, &bar.GetTransform());
    canvas->UpdateLayout();
    // Content 300 wide in 500: 200 free, half of it on each side.
    EXPECT_NEAR(a.ScreenRect().Min.x, 100.f, 1e-3f);
    // B follows A's 100 units and the spacing of 10: 100 + 100 + 10 = 210.
    EXPECT_NEAR(b.ScreenRect().Min.x, 210.f, 1e-3f);
    EXPECT_NEAR(a.ScreenRect().Center().y, 50.f, 1e-3f);
    EXPECT_NEAR(b.ScreenRect().Size.y, 60.f, 1e-3f);
}

}  // namespace
}  // namespace Engine::UI
