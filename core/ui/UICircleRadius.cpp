/*
 * Passes a stored radius to a circle material: SetRadius marks the graphic dirty, and ModifyMesh
 * normalises against the rectangle's size as it is then.
 */
#include "core/ui/UICircleRadius.h"

#include "core/ui/UISdfHelper.h"
#include "engine/scene/ComponentRegistry.h"

namespace Corvane::UI {

void UICircleRadius::RegisterComponent() {
    Engine::ComponentRegistry::Register<UICircleRadius>("UICircleRadius");
}

void UICircleRadius::SetRadius(float radius) {
    _radius = radius;
    SetGraphicDirty();
}

void UICircleRadius::ModifyMesh(Engine::UI::VertexList&) {
    Engine::UI::Graphic* graphic = GetGraphic();
    if (!graphic || !graphic->Material()) return;
    // A radius of 25 in a 100 x 100 rectangle gives (25 - 50) / 100 = -0.25.
    const glm::vec2 size = graphic->GetRectTransform().GetRect().Size;
    graphic->Material()->SetFloat(UISdfHelper::RadiusId(), UISdfHelper::Calculate(_radius, size));
}

}  // namespace Corvane::UI
