/*
 * Passes four stored corner radii to a material, normalised when the mesh is modified, not when
 * SetRadius stores them.
 */
#include "core/ui/UIPixelRadius.h"

#include "core/ui/UISdfHelper.h"
#include "engine/scene/ComponentRegistry.h"

namespace Corvane::UI {

void UIPixelRadius::RegisterComponent() {
    Engine::ComponentRegistry::Register<UIPixelRadius>("UIPixelRadius");
}

void UIPixelRadius::SetRadius(glm::vec4 radius) {
    _radius = radius;
    SetGraphicDirty();
}

void UIPixelRadius::ModifyMesh(Engine::UI::VertexList&) {
    Engine::UI::Graphic* graphic = GetGraphic();
    if (!graphic || !graphic->Material()) return;
    const glm::vec2 size = graphic->GetRectTransform().GetRect().Size;
    // In a 200 x 100 rectangle the radii (0, 10, 50, 80) become (-0.5, -0.4, 0, 0).
    graphic->Material()->SetVector(UISdfHelper::RadiusId(), UISdfHelper::Calculate(_radius, size));
}

}  // namespace Corvane::UI
