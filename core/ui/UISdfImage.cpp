/*
 * Writes a threshold and a screen-relative softness into each vertex; both setters mark the
 * graphic dirty so that ModifyMesh picks up the new values.
 */
#include "core/ui/UISdfImage.h"

#include <algorithm>
#include <cmath>

#include "core/ui/UISdfHelper.h"
#include "engine/scene/ComponentRegistry.h"

namespace Corvane::UI {

void UISdfImage::RegisterComponent() {
    Engine::ComponentRegistry::Register<UISdfImage>("UISdfImage");
}

void UISdfImage::SetThreshold(float threshold) {
    _threshold = threshold;
    SetGraphicDirty();
}

void UISdfImage::SetSmoothness(float smoothness) {
    _smoothness = smoothness;
    SetGraphicDirty();
}

void UISdfImage::ModifyMesh(Engine::UI::VertexList& vertices) {
    const Engine::UI::RectTransform& rect = Engine::UI::RectTransform::Require(GetGameObject());
    const glm::vec2 size = rect.GetRect().Size;
    // Picks the side the same way as UISdfHelper, so this division cancels the multiplication
    // there: 5 units on a shorter side of 100 gives scale 0.05, then 5 again.
    const float m = size.x < size.y || std::isnan(size.y) ? size.x : size.y;
    float scale = _smoothness / m;
    // The clamp caps the softness at the shorter side; 0 / 0 would pass through it as NaN and so
    // becomes 1.
    scale = std::isnan(scale) ? 1.f : std::clamp(scale, 0.f, 1.f);
    const float smoothness = UISdfHelper::AnalyticalSmoothness(rect, scale);
    for (int i = 0; i < vertices.Count(); ++i) {
        Engine::UI::UIVertex vertex = vertices.Get(i);
        vertex.Uv1 = {_threshold, smoothness, 0.f, 0.f};
        vertices.Set(i, vertex);
    }
}

}  // namespace Corvane::UI
