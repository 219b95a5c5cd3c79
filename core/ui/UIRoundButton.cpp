/*
 * Writes a rectangle's proportions and edge softness into its vertices, so the shape data travels
 * with the mesh and no material is touched.
 */
#include "core/ui/UIRoundButton.h"

#include "core/ui/UISdfHelper.h"
#include "engine/scene/ComponentRegistry.h"

namespace Corvane::UI {

void UIRoundButton::RegisterComponent() {
    Engine::ComponentRegistry::Register<UIRoundButton>("UIRoundButton");
}

void UIRoundButton::SetSharpScale(float sharpScale) {
    _sharpScale = sharpScale;
    SetGraphicDirty();
}

void UIRoundButton::ModifyMesh(Engine::UI::VertexList& vertices) {
    const Engine::UI::RectTransform& rect = Engine::UI::RectTransform::Require(GetGameObject());
    const glm::vec2 size = rect.GetRect().Size;
    const bool horizontal = size.x > size.y;
    // Long side over short: 200 x 50 gives f = 4, second value 1.5 and flag 1; a square gives 1, 0
    // and 0.
    const float f = horizontal ? size.x / size.y : size.y / size.x;
    const float smoothness = UISdfHelper::AnalyticalSmoothness(rect, _sharpScale);
    const glm::vec4 parameters(f, (f - 1.f) * 0.5f, horizontal ? 1.f : 0.f, smoothness);
    for (int i = 0; i < vertices.Count(); ++i) {
        // The vertex is edited in a local copy, so Set is needed to store the change.
        Engine::UI::UIVertex vertex = vertices.Get(i);
        vertex.Uv1 = parameters;
        vertices.Set(i, vertex);
    }
}

}  // namespace Corvane::UI
