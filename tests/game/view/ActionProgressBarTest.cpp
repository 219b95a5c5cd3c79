/*
 * Spawns two kinds of world marker from JSON and checks what ends up on their renderers. Each test
 * hands in its own material property block, then reads the block back from the renderer, so a
 * value counts only once it has been both computed and handed over. Switching is read from the
 * game object's active flags.
 */
#include "game/view/ActionProgressBar.h"

#include <gtest/gtest.h>

#include "engine/gfx/MaterialPropertyBlock.h"
#include "game/view/PointHighlightBase.h"
#include "game/view/RectHighlight.h"
#include "tests/game/view/ViewTestSupport.h"

namespace Tessel::Pellow::View {
namespace {

using Testing::ViewScene;

TEST(ActionProgressBar, RefreshPlacesTheBarAndHandsItsFill) {
    ViewScene s;
    ActionProgressBar& bar = s.Spawn<ActionProgressBar>(
        "Bar", R"({"name": "Bar", "components": [{"type": "ActionProgressBar", "_renderer": "Quad"}],
                  "children": [{"name": "Quad", "position": [0, 2, 0],
                                "components": [{"type": "MeshFilter", "_mesh": "Quad"}, {"type": "MeshRenderer"}]}]})");
    Engine::Gfx::MaterialPropertyBlock block;
    bar.Refresh({3, 0, 4}, 0.25f, block);
    // The root itself takes the given position. The quad keeps its own offset of 2 above it, so
    // that offset must not show up here.
    EXPECT_EQ(bar.GetTransform().Position(), glm::vec3(3, 0, 4));
    EXPECT_FLOAT_EQ(bar.Renderer()->PropertyBlock().GetFloat(ActionProgressBar::ShaderProperties::Fill()),
                    0.25f);

    bar.SwitchState(false);
    EXPECT_FALSE(bar.GetGameObject().ActiveSelf());
    // Switching to the state already held must change nothing, so the call is repeated before the
    // bar is turned back on.
    bar.SwitchState(false);
    EXPECT_FALSE(bar.GetGameObject().ActiveSelf());
    bar.SwitchState(true);
    EXPECT_TRUE(bar.GetGameObject().ActiveInHierarchy());
}

TEST(PointHighlightBase, SetupSwitchesOnAndBlendsItsShapeByTheFactor) {
    ViewScene s;
    Engine::GameObject* model = s.Template("Highlight", R"({"name": "Highlight", "active": false,
          "components": [{"type": "RectHighlight", "_renderer": "Quad",
                          "_params": {"InnerRadius": [0.2, 1.0], "InnerFrom": [0.1, 0.5], "Background": "#ff000080"}}],
          "children": [{"name": "Quad", "components": [{"type": "MeshFilter", "_mesh": "Quad"}, {"type": "MeshRenderer"}]}]})");
    ASSERT_NE(model, nullptr);
    RectHighlight& highlight = *s.Scene.Instantiate(*model).GetComponent<RectHighlight>();
    // The template is inactive and so is its copy. Without this check, the active flag tested
    // after Setup would prove nothing.
    ASSERT_FALSE(highlight.GetGameObject().ActiveSelf());

    Engine::Gfx::MaterialPropertyBlock block;
    highlight.Setup(0.5f, block);
    EXPECT_TRUE(highlight.GetGameObject().ActiveInHierarchy());
    const Engine::Gfx::MaterialPropertyBlock& applied = highlight.Renderer()->PropertyBlock();
    using Ids = PointHighlightBase::ShaderProperties;
    // The factor blends linearly between each pair: 0.2 + 0.5 * (1.0 - 0.2) = 0.6 here, and 0.1 +
    // 0.5 * (0.5 - 0.1) = 0.3 for the next value.
    EXPECT_FLOAT_EQ(applied.GetFloat(Ids::InnerRadius()), 0.6f);
    EXPECT_FLOAT_EQ(applied.GetFloat(Ids::InnerSmoothFrom()), 0.3f);
    // The last byte of the colour is alpha: hex 80 is 128, hence 128/255. It is not touched by the
    // blend factor.
    EXPECT_NEAR(applied.GetVector(Ids::Background()).a, 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(applied.GetVector(Ids::Background()).r, 1.0f);
}

}  // namespace
}  // namespace Tessel::Pellow::View
