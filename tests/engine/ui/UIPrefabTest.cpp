// The UI components as prefab files carry them: registered names, field names, enum names, sprites.
#include <gtest/gtest.h>

#include "engine/assets/Problems.h"
#include "engine/gfx/Texture.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UIComponents.h"
#include "tests/engine/ui/UITestSupport.h"

namespace Engine::UI {
namespace {

class UIPrefabTest : public Testing::UIFixture {
protected:
    // The base runs first because it sets the asset root and builds the canvas the tests attach
    // to. Registration must come before any load, since the loader has to turn type names such as
    // "Image" and "Button" into components.
    void SetUp() override {
        Testing::UIFixture::SetUp();
        UIComponents::Register();
    }
    // Bound to the fixture's scene, which is a base class member and so is constructed before the
    // loader and destroyed after it.
    PrefabLoader loader{scene};
};

// Loads one nested prefab, instantiates it under the canvas and checks the copy rather than the
// model, so parsing and the copying of values and references are covered together.
TEST_F(UIPrefabTest, AShopRowReadsFromItsPrefabAndCopiesWithItsReferences) {
    Problems problems;
    const char* text = R"({
      "name": "Row",
      "components": [
        {"type": "RectTransform", "_anchorMin": [0, 1], "_anchorMax": [1, 1], "_pivot": [0.5, 1],
         "_sizeDelta": [0, 160]},
        {"type": "Image", "_color": "#ff8800", "_raycastTarget": true},
        {"type": "Button", "_interactable": false, "_targetGraphic": "Icon", "_pressedColor": [0.5, 0.5, 0.5, 1]},
        {"type": "HorizontalLayoutGroup", "_spacing": 12, "_childAlignment": "MiddleLeft", "_padding": [8, 8, 0, 0]}
      ],
      "children": [
        {"name": "Icon", "components": [{"type": "RectTransform", "_sizeDelta": [120, 120]},
          {"type": "Image", "_sprite": "textures/icons/Gold.png", "_type": "Filled", "_fillMethod": "Radial360",
           "_fillOrigin": 2, "_fillAmount": 0.5}]},
        {"name": "Price", "components": [{"type": "RectTransform", "_sizeDelta": [300, 120]},
          {"type": "Text", "_text": "25", "_fontSize": 64, "_horizontal": "Right", "_vertical": "Middle",
           "_maxVisibleCharacters": 1}]}
      ]})";
    GameObject* model = loader.LoadFromText("prefabs/ui/Row.json", text, problems);
    ASSERT_NE(model, nullptr) << problems.ToString();
    GameObject& row = scene.Instantiate(*model, &canvas->GetTransform());

    EXPECT_EQ(RectTransform::Require(row).SizeDelta(), glm::vec2(0, 160));
    // Hex 88 is 136, so green becomes 136 / 255. The string has no alpha digits, and alpha comes
    // out as 1.
    EXPECT_EQ(row.GetComponent<Image>()->Color(), glm::vec4(1.f, 136.f / 255.f, 0.f, 1.f));
    Image& icon = *row.GetTransform().Find("Icon")->GetGameObject().GetComponent<Image>();
    ASSERT_TRUE(icon.HasSprite());
    // Having a sprite does not prove that its file was loaded, so the texture is also compared
    // with the one that stands for a missing image.
    EXPECT_NE(icon.MainTexture(), Gfx::Texture::Missing());
    EXPECT_EQ(icon.Method(), FillMethod::Radial360);
    EXPECT_EQ(icon.FillOrigin(), 2);
    EXPECT_EQ(icon.FillAmount(), 0.5f);
    Button& button = *row.GetComponent<Button>();
    EXPECT_FALSE(button.Interactable());
    EXPECT_EQ(button.TargetGraphic(), &icon) << "the copy's reference points into the copy";
    EXPECT_EQ(row.GetComponent<HorizontalLayoutGroup>()->ChildAlignment, TextAnchor::MiddleLeft);
    Text& price = *row.GetTransform().Find("Price")->GetGameObject().GetComponent<Text>();
    EXPECT_EQ(price.GetText(), "25");
    EXPECT_EQ(price.Horizontal(), HorizontalAlignment::Right);
    EXPECT_EQ(price.MaxVisibleCharacters(), 1);

    // Laid out by its group: icon at the left padding, price after the spacing.
    canvas->UpdateLayout();
    // Read only after UpdateLayout, because the group places its children during layout; the
    // prefab itself gives them sizes but no positions.
    const Rect rowRect = RectTransform::Require(row).ScreenRect();
    EXPECT_NEAR(icon.GetRectTransform().ScreenRect().Min.x, rowRect.Min.x + 8.f, 1e-3f);
    // Left padding 8, icon width 120 and spacing 12 put the price 140 from the row's left edge.
    EXPECT_NEAR(price.GetRectTransform().ScreenRect().Min.x, rowRect.Min.x + 8.f + 120.f + 12.f, 1e-3f);
}

// One load must gather all three faults instead of stopping at the first: a number where a sprite
// path belongs and two unknown enum names. The number in each pointer is the component's index in
// the array, so the Canvas is 1.
TEST_F(UIPrefabTest, BadUIFieldsAreReportedWithTheirPointers) {
    Problems problems;
    const char* text = R"({"name": "Bad", "components": [
        {"type": "Image", "_sprite": 12, "_fillMethod": "Spiral"},
        {"type": "Canvas", "_scaleMode": "Stretch"}]})";
    EXPECT_EQ(loader.LoadFromText("prefabs/ui/Bad.json", text, problems), nullptr);
    EXPECT_TRUE(problems.Contains("/components/0/_sprite")) << problems.ToString();
    EXPECT_TRUE(problems.Contains("/components/0/_fillMethod")) << problems.ToString();
    EXPECT_TRUE(problems.Contains("/components/1/_scaleMode")) << problems.ToString();
}

}  // namespace
}  // namespace Engine::UI
