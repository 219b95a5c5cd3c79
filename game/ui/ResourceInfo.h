// One counter of the HUD: the currency's icon and its count.
#pragma once

#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Tessel::Pellow::UI {

struct ResourceInfo {
    Engine::Ref<Engine::UI::Image> Icon;
    Engine::Ref<Engine::UI::Text> Text;

    template <class V>
    void Reflect(V& v) {
        v.Field("Icon", Icon);
        v.Field("Text", Text);
    }
};

}  // namespace Tessel::Pellow::UI
