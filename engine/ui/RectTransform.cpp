#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"

namespace Engine::UI {

void RectTransform::RegisterComponent() {
    ComponentRegistry::Register<RectTransform>("RectTransform");
}

RectTransform& RectTransform::Require(GameObject& object) {
    if (RectTransform* existing = object.GetComponent<RectTransform>()) return *existing;
    return object.AddComponent<RectTransform>();
}

RectTransform* RectTransform::ParentRect() const {
    const Transform* parent = GetTransform().Parent();
    return parent ? parent->GetGameObject().GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::GetRect() const {
    const RectTransform* parent = ParentRect();
    const glm::vec2 parentSize = parent ? parent->GetRect().Size : glm::vec2(0.f);
    const glm::vec2 size = (_anchorMax - _anchorMin) * parentSize + _sizeDelta;
    return Rect{-_pivot * size, size};
}

glm::vec2 RectTransform::AnchorReference() const {
    const RectTransform* parent = ParentRect();
    const Rect parentRect = parent ? parent->GetRect() : Rect{};
    const glm::vec2 lo = parentRect.Min + _anchorMin * parentRect.Size;
    const glm::vec2 hi = parentRect.Min + _anchorMax * parentRect.Size;
    return lo + (hi - lo) * _pivot;
}

glm::vec2 RectTransform::AnchoredPosition() const {
    if (_applied) {
        const glm::vec3 local = GetTransform().LocalPosition();
        if (local.x != _appliedLocal.x || local.y != _appliedLocal.y)
            return glm::vec2(local) - _appliedReference;
    }
    return _anchoredPosition;
}

void RectTransform::ApplySelf() const {
    Transform& transform = GetTransform();
    const glm::vec3 local = transform.LocalPosition();
    // Someone placed the Transform since our last write: that placement is the new anchored position.
    if (_applied && (local.x != _appliedLocal.x || local.y != _appliedLocal.y))
        _anchoredPosition = glm::vec2(local) - _appliedReference;
    const glm::vec2 reference = AnchorReference();
    const glm::vec2 wanted = reference + _anchoredPosition;
    if (!_applied || wanted.x != local.x || wanted.y != local.y)
        transform.SetLocalPosition(glm::vec3(wanted, local.z));
    _applied = true;
    _appliedReference = reference;
    _appliedLocal = wanted;
}

void RectTransform::ApplyLayout(bool ancestors) const {
    if (ancestors)
        if (const RectTransform* parent = ParentRect()) parent->ApplyLayout(true);
    ApplySelf();
}

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
    _anchoredPosition = position;
    _applied = false;
    ApplySelf();
}

// Changes of the layout values first take in any outside move, then re-place the Transform.
void RectTransform::SetAnchorMin(glm::vec2 anchor) {
    ApplySelf();
    _anchorMin = anchor;
    ApplySelf();
}

void RectTransform::SetAnchorMax(glm::vec2 anchor) {
    ApplySelf();
    _anchorMax = anchor;
    ApplySelf();
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    ApplySelf();
    _anchorMin = min;
    _anchorMax = max;
    ApplySelf();
}

void RectTransform::SetPivot(glm::vec2 pivot) {
    ApplySelf();
    _pivot = pivot;
    ApplySelf();
}

void RectTransform::SetSizeDelta(glm::vec2 sizeDelta) {
    _sizeDelta = sizeDelta;
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    const RectTransform* parent = ParentRect();
    const glm::vec2 parentSize = parent ? parent->GetRect().Size : glm::vec2(0.f);
    const int i = axis == RectAxis::Horizontal ? 0 : 1;
    _sizeDelta[i] = size - (_anchorMax[i] - _anchorMin[i]) * parentSize[i];
}

void RectTransform::Stretch() {
    _anchorMin = glm::vec2(0.f);
    _anchorMax = glm::vec2(1.f);
    _sizeDelta = glm::vec2(0.f);
    SetAnchoredPosition(glm::vec2(0.f));
}

void RectTransform::GetWorldCorners(glm::vec3 corners[4]) const {
    ApplyLayout();
    const Rect r = GetRect();
    const glm::mat4& m = GetTransform().LocalToWorldMatrix();
    const glm::vec2 lo = r.Min, hi = r.Max();
    const glm::vec2 local[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    for (int i = 0; i < 4; ++i)
        corners[i] = glm::vec3(m * glm::vec4(local[i], 0.f, 1.f));
}

namespace {
Rect Bounding(const glm::vec3* points, int count) {
    glm::vec2 lo(points[0]), hi(points[0]);
    for (int i = 1; i < count; ++i) {
        lo = glm::min(lo, glm::vec2(points[i]));
        hi = glm::max(hi, glm::vec2(points[i]));
    }
    return Rect{lo, hi - lo};
}
}  // namespace

Rect RectTransform::ScreenRect() const {
    glm::vec3 corners[4];
    GetWorldCorners(corners);
    return Bounding(corners, 4);
}

Rect RectTransform::CanvasRect() const {
    const RectTransform* top = this;
    while (const RectTransform* up = top->ParentRect())
        top = up;
    if (top == this) return GetRect();
    glm::vec3 corners[4];
    GetWorldCorners(corners);
    for (glm::vec3& c : corners)
        c = top->GetTransform().InverseTransformPoint(c);
    return Bounding(corners, 4);
}

}  // namespace Engine::UI
