// RectTransform: the rectangle of a UI object, laid out against its parent's rectangle with anchors,
// a pivot, an anchored position and a size delta. It is a component beside the object's Transform
// (the scene's Transform is a fixed part of every object and cannot be subclassed) and drives that
// Transform's local x/y, so world positions, rotation and scale keep working as for any object.
//
// The rules: the anchors are fractions of the parent rectangle; the rectangle's size is the anchor
// span times the parent's size plus SizeDelta; its pivot sits at AnchoredPosition from the point that
// the pivot picks inside the anchor span. Local rectangle (GetRect) has the pivot at the origin.
// On a screen-space canvas world units are screen pixels (origin bottom-left).
//
// Usage:
//   auto& rt = UI::RectTransform::Require(go);          // the object's RectTransform (added if missing)
//   rt.SetAnchors({0, 1}, {0, 1}); rt.SetPivot({0, 1}); rt.SetSizeDelta({200, 80});
//   rt.SetAnchoredPosition({20, -20});                 // 20 px in from the parent's top-left corner
//   glm::vec3 c[4]; rt.GetWorldCorners(c);              // bottom-left, top-left, top-right, bottom-right
// Moving the Transform directly (SetPosition) is allowed: the anchored position follows it. When a
// parent's rectangle changes, children keep their anchored positions and their Transforms are moved
// the next time they are read or laid out. Errors: none; an object without a parent rectangle lays
// out against an empty rectangle at its parent's origin.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Engine::UI {

struct Rect {
    glm::vec2 Min{0.f};
    glm::vec2 Size{0.f};

    glm::vec2 Max() const { return Min + Size; }
    glm::vec2 Center() const { return Min + Size * 0.5f; }
    float Width() const { return Size.x; }
    float Height() const { return Size.y; }
    // Edges count as inside.
    bool Contains(glm::vec2 p) const {
        return p.x >= Min.x && p.y >= Min.y && p.x <= Min.x + Size.x && p.y <= Min.y + Size.y;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class RectAxis : unsigned char { Horizontal, Vertical };

class RectTransform : public Component {
public:
    static void RegisterComponent();
    // The object's RectTransform, added when it has none.
    static RectTransform& Require(GameObject& object);

    template <class V>
    void Reflect(V& v) {
        v.Field("_anchorMin", _anchorMin);
        v.Field("_anchorMax", _anchorMax);
        v.Field("_pivot", _pivot);
        v.Field("_anchoredPosition", _anchoredPosition);
        v.Field("_sizeDelta", _sizeDelta);
    }

    glm::vec2 AnchorMin() const { return _anchorMin; }
    glm::vec2 AnchorMax() const { return _anchorMax; }
    glm::vec2 Pivot() const { return _pivot; }
    glm::vec2 SizeDelta() const { return _sizeDelta; }
    glm::vec2 AnchoredPosition() const;
    void SetAnchorMin(glm::vec2 anchor);
    void SetAnchorMax(glm::vec2 anchor);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 pivot);
    void SetSizeDelta(glm::vec2 sizeDelta);
    void SetAnchoredPosition(glm::vec2 position);
    // Sets SizeDelta so that the rectangle has `size` along the axis with the current anchors.
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);
    // Fills the parent: anchors (0, 0)-(1, 1), no size delta, no offset.
    void Stretch();

    // The rectangle in local space (pivot at the origin).
    Rect GetRect() const;
    glm::vec2 Size() const { return GetRect().Size; }
    // World corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(glm::vec3 corners[4]) const;
    // The bounding box of the world corners in x/y: screen pixels on a screen-space canvas.
    Rect ScreenRect() const;
    // The bounding box of the corners in the local space of the outermost RectTransform above (the
    // canvas root), i.e. in reference units.
    Rect CanvasRect() const;

    // The parent's RectTransform, or nullptr.
    RectTransform* ParentRect() const;
    // Brings this Transform's local x/y in line with the anchored position and the parent's current
    // rectangle, ancestors first unless the caller already did them (the canvas layout pass walks
    // top-down). The placement getters call it, so they always see the current layout.
    void ApplyLayout(bool ancestors = true) const;

private:
    glm::vec2 AnchorReference() const;
    void ApplySelf() const;

    glm::vec2 _anchorMin{0.5f};
    glm::vec2 _anchorMax{0.5f};
    glm::vec2 _pivot{0.5f};
    mutable glm::vec2 _anchoredPosition{0.f};
    glm::vec2 _sizeDelta{100.f};

    // What was last written to the Transform, to tell our own writes from outside moves. Not copied
    // by Instantiate, so a copy starts from its anchored position.
    mutable bool _applied = false;
    mutable glm::vec2 _appliedReference{0.f};
    mutable glm::vec2 _appliedLocal{0.f};
};

}  // namespace Engine::UI
