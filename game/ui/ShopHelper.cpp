/*
 * Holds the stateless steps for filling a shop row: ordering it in the list, finding its currency
 * icon and switching between price and caption. Graphics passed as null are skipped.
 */
#include "game/ui/ShopHelper.h"

#include <string>

#include "game/GlobalState.h"
#include "game/db/DbManager.h"
#include "game/ui/SpriteHelper.h"

namespace Tessel::Pellow::UI {

void ShopHelper::Append(Engine::Transform& row, Engine::UI::RectTransform* root) {
    // Reparenting is skipped for a row already under the root; moving it last still happens, so
    // calling this row by row sets the list order.
    if (root != nullptr && row.Parent() != &root->GetTransform()) row.SetParent(&root->GetTransform(), false);
    row.SetAsLastSibling();
}

Engine::Gfx::Sprite ShopHelper::CurrencyIcon(const GlobalState& state, Systems::CurrencyType currency) {
    const UIDb& ui = state.DbManager().UIDb();
    const int index = static_cast<int>(currency);
    // The range is checked before the look-up, so a negative or too large value gives an empty
    // sprite.
    if (index < 0 || index >= static_cast<int>(ui.CurrencyIcons().size()))
        return Engine::Gfx::Sprite{Engine::Gfx::TextureHandle{}, {0.0f, 0.0f, 0.0f, 0.0f}};
    return SpriteHelper::Load(ui.FindCurrencyIcon(currency));
}

void ShopHelper::ShowPrice(Engine::UI::Text* price, Engine::UI::Image* currencyIcon, Engine::UI::Text* state,
                           bool available, int amount, const Engine::Gfx::Sprite& currency,
                           const char* caption) {
    if (price != nullptr) {
        price->SetEnabled(available);
        if (available) price->SetText(std::to_string(amount));
    }
    if (currencyIcon != nullptr) {
        currencyIcon->SetEnabled(available);
        if (available) currencyIcon->SetSprite(currency);
    }
    // An available row, or one without a caption, passes an empty string, which makes ShowText
    // hide the label.
    ShowText(state, available || caption == nullptr ? std::string() : std::string(caption));
}

void ShopHelper::ShowText(Engine::UI::Text* label, const std::string& text) {
    if (label == nullptr) return;
    label->SetEnabled(!text.empty());
    label->SetText(text);
}

}  // namespace Tessel::Pellow::UI
