// Gives its graphic a material of its own for a rounded shape (rounded rectangle, circle, pill) when
// it wakes. The radius effects write their value into the material, so graphics must not share one.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/FieldKind.h"
#include "engine/ui/UIMaterials.h"

namespace Engine {
template <>
struct EnumNames<UI::UIShape> {
    static constexpr std::pair<const char*, UI::UIShape> Values[] = {
        {"RoundedRect", UI::UIShape::RoundedRect},
        {"Circle", UI::UIShape::Circle},
        {"Pill", UI::UIShape::Pill},
        {"SdfSprite", UI::UIShape::SdfSprite}};
};
}  // namespace Engine

namespace Tessel::Pellow::UI {

class UIShapeMaterial final : public Engine::Component {
public:
    template <class V>
    void Reflect(V& v) {
        v.Field("_shape", _shape);
    }

protected:
    void Awake() override;

private:
    Engine::UI::UIShape _shape = Engine::UI::UIShape::RoundedRect;
};

}  // namespace Tessel::Pellow::UI
