/*
 * Checks world-space labels built from JSON: which parts a label shows, what text and texture they
 * receive, and how they are laid out. A parameterized test runs Setup over combinations of icon
 * and flags, a second test checks the placement geometry, and a last one covers text formatting.
 * In each Setup call the caller supplies the property block, which the label fills and passes on
 * to its icon renderer.
 */
#include "game/view/ExchangerWorldUI.h"

#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>

#include "engine/assets/AssetRoot.h"
#include "engine/gfx/MaterialPropertyBlock.h"
#include "game/view/ExchangerUIInfo.h"
#include "game/view/LevelConditionWorldUI.h"
#include "tests/game/view/ViewTestSupport.h"

namespace Tessel::Pellow::View {
namespace {

using Testing::ViewScene;

constexpr const char* LabelJson = R"({
  "name": "Label",
  "components": [{"type": "ExchangerWorldUI", "_currency": "Icon", "_caption": "Caption", "_price": "Price"}],
  "children": [
    {"name": "Caption", "components": [{"type": "TextMesh"}]},
    {"name": "Icon", "components": [{"type": "MeshFilter", "_mesh": "Quad"}, {"type": "MeshRenderer"}]},
    {"name": "Price", "components": [{"type": "TextMesh"}]}
  ]
})";

constexpr const char* IconPath = "textures/icons/Gold.png";

// Compares component by component with a tolerance of 1e-5, since positions that went through
// rotations carry rounding error.
bool Near(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-5f));
}

// WithIcon decides whether a texture reference is supplied, while the two flags decide what is
// shown. They are separate so that a texture can be present on a hidden icon.
struct LabelCase {
    const char* Name;
    bool WithIcon;
    bool CurrencyActive;
    bool PriceActive;
};

class ExchangerWorldUISetup : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ExchangerWorldUISetup, ShowsTheIconAndPriceExactlyAsTheLabelAsks) {
    const LabelCase& c = GetParam();
    // The icon path is relative to this root, so the root must be set before the existence check
    // and before Setup uses the reference.
    Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets");
    ASSERT_TRUE(Engine::AssetRoot::Exists(IconPath));
    ViewScene s;
    ExchangerWorldUI& label = s.Spawn<ExchangerWorldUI>("Label", LabelJson);
    // A marker text makes an untouched price visible: if Setup skips the price, "stale" survives,
    // and if it writes one, the marker is gone.
    label.Price()->SetText("stale");
    Engine::Gfx::MaterialPropertyBlock block;
    const ExchangerUIInfo info(
        c.WithIcon ? AssetRef<Engine::Gfx::Texture>{IconPath} : AssetRef<Engine::Gfx::Texture>{}, 25,
        "Gems to gold", c.CurrencyActive, c.PriceActive, {});
    label.Setup({0, 0, 0}, info, block, nullptr);

    const int mainTex = ExchangerWorldUI::ShaderProperties::MainTextureId();
    // The block is new for each case, so the texture property can only come from this Setup call.
    // Without an icon it must stay unset.
    EXPECT_EQ(block.HasProperty(mainTex), c.WithIcon);
    EXPECT_EQ(label.CurrencyRenderer()->PropertyBlock().HasProperty(mainTex), c.WithIcon)
        << "the block goes to the icon renderer in any case";
    // Enabling follows the flag and not the texture: in the IconTextureHidden case the block
    // carries a texture while the renderer is off.
    EXPECT_EQ(label.CurrencyRenderer()->Engine::Component::Enabled(), c.CurrencyActive);
    EXPECT_EQ(label.Price()->Enabled(), c.PriceActive);
    // A disabled price is not rewritten either, so its old text remains. An enabled one shows the
    // amount 25 as "- 25$".
    EXPECT_EQ(label.Price()->Text(), c.PriceActive ? "- 25$" : "stale");
    EXPECT_EQ(label.Caption()->Text(), "Gems to gold") << "captions are shown verbatim";
}

// The generator turns Name into part of the test's name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Labels, ExchangerWorldUISetup,
                         ::testing::Values(LabelCase{"ExchangerWithIconAndPrice", true, true, true},
                                           LabelCase{"ShopWithoutIcon", false, false, false},
                                           LabelCase{"IconButNoPrice", true, true, false},
                                           LabelCase{"IconTextureHidden", true, false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ExchangerWorldUI, LaysItsPartsFlatAndTurnsTheWholeLabel) {
    ViewScene s;
    ExchangerWorldUI& label = s.Spawn<ExchangerWorldUI>("Label", LabelJson);
    ExchangerUIPlacement placement;
    // The first three numbers are a local position and the fourth is a turn in degrees within the
    // ground plane. Only the icon gets a turn of its own here.
    placement.CaptionData = {0, 0.05f, 0.35f, 0};
    placement.CurrencyData = {-0.45f, 0.05f, -0.3f, 90};
    placement.PriceData = {0.3f, 0.05f, -0.3f, 0};
    placement.RootRotation = 90;
    Engine::Gfx::MaterialPropertyBlock block;
    // Icon and price are both switched off, yet their transforms are checked below: placement
    // applies to hidden parts too.
    label.Setup({2, 0, 3}, ExchangerUIInfo({}, 0, "Shop", false, false, placement), block, nullptr);

    const Engine::Transform& root = label.GetTransform();
    EXPECT_TRUE(Near(root.Position(), {2, 0, 3}));
    // A turn of 90 degrees about y takes forward (0, 0, 1) to right (1, 0, 0), which also fixes
    // the sign of the turn.
    EXPECT_TRUE(Near(root.Rotation() * glm::vec3(0, 0, 1), {1, 0, 0}))
        << "turned a quarter about the vertical";
    const Engine::Transform& caption = label.Caption()->GetTransform();
    EXPECT_TRUE(Near(caption.LocalPosition(), {0, 0.05f, 0.35f}));
    // The text plane's normal (-z, toward a viewer) points up: the caption lies flat.
    EXPECT_TRUE(Near(caption.LocalRotation() * glm::vec3(0, 0, -1), {0, 1, 0}));
    // The icon is turned 90 degrees within the ground plane as well.
    const Engine::Transform& icon = label.CurrencyRenderer()->GetTransform();
    EXPECT_TRUE(Near(icon.LocalRotation() * glm::vec3(0, 0, -1), {0, 1, 0}));
    // Turning 90 degrees about z takes x to y, and laying the plane flat about x then takes y to
    // z. The icon's right side therefore ends up along +z.
    EXPECT_TRUE(Near(icon.LocalRotation() * glm::vec3(1, 0, 0), {0, 0, 1}));
    EXPECT_TRUE(Near(label.Price()->GetTransform().LocalPosition(), {0.3f, 0.05f, -0.3f}));
}

TEST(WorldLabels, FormatPricesAndKeyCounts) {
    EXPECT_EQ(ExchangerWorldUI::FormatPrice(25), "- 25$");
    // A price of zero is still written out in full and is not replaced by an empty text.
    EXPECT_EQ(ExchangerWorldUI::FormatPrice(0), "- 0$");
    ViewScene s;
    LevelConditionWorldUI& label = s.Spawn<LevelConditionWorldUI>(
        "Condition",
        R"({"name": "Condition", "components": [{"type": "LevelConditionWorldUI", "_text": null}],
                        "children": []})");
    EXPECT_EQ(label.Text(), nullptr);
    label.Setup(2, 4);  // a label without its text must not crash
    LevelConditionWorldUI& withText = s.Spawn<LevelConditionWorldUI>(
        "Condition2",
        R"({"name": "Condition2", "components": [{"type": "LevelConditionWorldUI", "_text": "T"}],
                         "children": [{"name": "T", "components": [{"type": "TextMesh"}]}]})");
    withText.Setup(2, 4);
    // The first argument of Setup stands before the slash and the second after it.
    EXPECT_EQ(withText.Text()->Text(), "2/4");
}

}  // namespace
}  // namespace Tessel::Pellow::View
