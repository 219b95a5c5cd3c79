// Layout groups: a VerticalLayoutGroup stacks its active children top to bottom (a
// HorizontalLayoutGroup left to right) inside its rectangle less the padding, with Spacing between
// them, and aligns the stack by ChildAlignment. The shop screens append rows to one.
//
// Each child keeps its own size along the stacking axis; with ControlChildWidth/Height it is
// stretched to the inner size across it. Children are re-anchored to the group's top-left corner and
// placed through their anchored positions at every canvas layout, in sibling order (so
// SetAsLastSibling puts a row at the end). Inactive children take no room.
// Prefab fields: "_padding" (left, right, top, bottom), "_spacing", "_childAlignment" ("UpperLeft",
// ..., "LowerRight"), "_childControlWidth", "_childControlHeight".
#pragma once

#include <glm/vec4.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/FieldKind.h"

namespace Engine::UI {

enum class TextAnchor : unsigned char {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

}  // namespace Engine::UI

namespace Engine {
template <>
struct EnumNames<UI::TextAnchor> {
    static constexpr std::pair<const char*, UI::TextAnchor> Values[] = {
        {"UpperLeft", UI::TextAnchor::UpperLeft},       {"UpperCenter", UI::TextAnchor::UpperCenter},
        {"UpperRight", UI::TextAnchor::UpperRight},     {"MiddleLeft", UI::TextAnchor::MiddleLeft},
        {"MiddleCenter", UI::TextAnchor::MiddleCenter}, {"MiddleRight", UI::TextAnchor::MiddleRight},
        {"LowerLeft", UI::TextAnchor::LowerLeft},       {"LowerCenter", UI::TextAnchor::LowerCenter},
        {"LowerRight", UI::TextAnchor::LowerRight}};
};
}  // namespace Engine

namespace Engine::UI {

class LayoutGroup : public Component {
public:
    template <class V>
    void Reflect(V& v) {
        v.Field("_padding", Padding);
        v.Field("_spacing", Spacing);
        v.Field("_childAlignment", ChildAlignment);
        v.Field("_childControlWidth", ControlChildWidth);
        v.Field("_childControlHeight", ControlChildHeight);
    }

    glm::vec4 Padding{0.f};  // left, right, top, bottom
    float Spacing = 0.f;
    TextAnchor ChildAlignment = TextAnchor::UpperLeft;
    bool ControlChildWidth = false;
    bool ControlChildHeight = false;

    // Places the active children; the canvas layout pass calls it after placing this rectangle.
    void SetLayout();

protected:
    explicit LayoutGroup(bool vertical) : _vertical(vertical) {}

private:
    bool _vertical;
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    static void RegisterComponent();
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    static void RegisterComponent();
    HorizontalLayoutGroup() : LayoutGroup(false) {}
};

}  // namespace Engine::UI
