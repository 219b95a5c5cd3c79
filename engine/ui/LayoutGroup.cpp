#include "engine/ui/LayoutGroup.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

void VerticalLayoutGroup::RegisterComponent() {
    ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
}

void HorizontalLayoutGroup::RegisterComponent() {
    ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
}

void LayoutGroup::SetLayout() {
    const Rect own = RectTransform::Require(GetGameObject()).GetRect();
    const glm::vec2 inner(own.Size.x - Padding.x - Padding.y, own.Size.y - Padding.z - Padding.w);
    const int main = _vertical ? 1 : 0, cross = 1 - main;
    const bool controlCross = _vertical ? ControlChildWidth : ControlChildHeight;
    const int alignment = static_cast<int>(ChildAlignment);
    // Fractions of the free room left of / above the content: 0, 0.5 or 1.
    const int column = alignment % 3, row = alignment / 3;
    const glm::vec2 align(static_cast<float>(column) * 0.5f, static_cast<float>(row) * 0.5f);

    const Transform& transform = GetTransform();
    float total = 0.f;
    int count = 0;
    for (int i = 0; i < transform.ChildCount(); ++i) {
        GameObject& child = transform.GetChild(i)->GetGameObject();
        if (!child.ActiveSelf()) continue;
        const RectTransform* rect = child.GetComponent<RectTransform>();
        if (!rect) continue;
        total += rect->GetRect().Size[main];
        ++count;
    }
    if (count > 1) total += Spacing * static_cast<float>(count - 1);

    // Distances from the group's top-left inner corner, x to the right and y downwards.
    float along = (inner[main] - total) * align[main];
    for (int i = 0; i < transform.ChildCount(); ++i) {
        GameObject& child = transform.GetChild(i)->GetGameObject();
        if (!child.ActiveSelf()) continue;
        RectTransform* rect = child.GetComponent<RectTransform>();
        if (!rect) continue;
        // Measured before re-anchoring, so a child authored stretched keeps the size it had.
        glm::vec2 size = rect->GetRect().Size;
        if (controlCross) size[cross] = inner[cross];
        if (rect->AnchorMin() != glm::vec2(0.f, 1.f) || rect->AnchorMax() != glm::vec2(0.f, 1.f))
            rect->SetAnchors({0.f, 1.f}, {0.f, 1.f});
        if (rect->SizeDelta() != size) rect->SetSizeDelta(size);
        glm::vec2 offset;
        offset[main] = along;
        offset[cross] = (inner[cross] - size[cross]) * align[cross];
        const glm::vec2 pivot = rect->Pivot();
        const glm::vec2 topLeft(Padding.x + offset.x, -(Padding.z + offset.y));
        const glm::vec2 wanted(topLeft.x + pivot.x * size.x, topLeft.y - (1.f - pivot.y) * size.y);
        if (rect->AnchoredPosition() != wanted) rect->SetAnchoredPosition(wanted);
        along += size[main] + Spacing;
    }
}

}  // namespace Engine::UI
