// What the shop screens share: placing a row at the end of the row list, and the icon of a price's
// currency.
#pragma once

#include "engine/gfx/Sprite.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/systems/resources/CurrencyType.h"

namespace Tessel::Pellow {
class GlobalState;
}

namespace Tessel::Pellow::UI {

class ShopHelper {
public:
    // Under `root` (keeping the row's local layout) and last among its siblings; a missing root leaves
    // the row where it is.
    static void Append(Engine::Transform& row, Engine::UI::RectTransform* root);
    // The currency's icon; no sprite for a value outside Gold to Keys.
    static Engine::Gfx::Sprite CurrencyIcon(const GlobalState& state, Systems::CurrencyType currency);
};

}  // namespace Tessel::Pellow::UI
