#include "engine/ui/SafeArea.h"

#include <algorithm>

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Canvas.h"

namespace Engine::UI {

void SafeArea::RegisterComponent() {
    ComponentRegistry::Register<SafeArea>("SafeArea");
}

void SafeArea::Apply(const Canvas& canvas) {
    const glm::vec2 screen(canvas.ScreenSize());
    if (screen.x <= 0.f || screen.y <= 0.f) return;
    const glm::vec4 insets = Canvas::SafeAreaInsets();
    const glm::vec2 lo = glm::clamp(glm::vec2(insets.x, insets.y) / screen, 0.f, 1.f);
    const glm::vec2 hi =
        glm::clamp(glm::vec2(1.f) - glm::vec2(insets.z, insets.w) / screen, lo, glm::vec2(1.f));
    RectTransform& rect = RectTransform::Require(GetGameObject());
    if (rect.AnchorMin() != lo || rect.AnchorMax() != hi) rect.SetAnchors(lo, hi);
    if (rect.SizeDelta() != glm::vec2(0.f)) rect.SetSizeDelta(glm::vec2(0.f));
    if (rect.AnchoredPosition() != glm::vec2(0.f)) rect.SetAnchoredPosition(glm::vec2(0.f));
}

}  // namespace Engine::UI
