// What the shop screens share: placing a row at the end of the row list, the icon of a price's
// currency, and showing a row's price.
#pragma once

#include <string>

#include "engine/gfx/Sprite.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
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
    // A row that can no longer be bought shows no price, and its pill says why instead (`caption`,
    // "Max" or "Owned"); any of the graphics may be missing.
    static void ShowPrice(Engine::UI::Text* price, Engine::UI::Image* currencyIcon, Engine::UI::Text* state,
                          bool available, int amount, const Engine::Gfx::Sprite& currency,
                          const char* caption);
    // A label that shows `text`, hidden when it is empty; a missing label is tolerated.
    static void ShowText(Engine::UI::Text* label, const std::string& text);
};

}  // namespace Tessel::Pellow::UI
