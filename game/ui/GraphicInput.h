// One graphic of the joystick (its base or its knob): the rectangle that places it and the graphic
// whose enabled flag shows or hides it.
#pragma once

#include "engine/scene/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Tessel::Pellow::UI {

struct GraphicInput {
    Engine::Ref<Engine::UI::RectTransform> Transform;
    Engine::Ref<Engine::UI::Graphic> Renderer;

    template <class V>
    void Reflect(V& v) {
        v.Field("Transform", Transform);
        v.Field("Renderer", Renderer);
    }
};

}  // namespace Tessel::Pellow::UI
