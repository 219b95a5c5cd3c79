/*
 * Fills one gun row and turns its taps into UIGunSelectedEvent pushes that carry the row's id.
 * Setup stores the id and the equipped state that OnClick reads later, so it has to run before a
 * tap can name the right gun; it may run again on the same row.
 */
#include "game/ui/GunShopEntry.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "game/events/UIGunSelectedEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/ui/ShopHelper.h"

namespace Tessel::Pellow::UI {

void GunShopEntry::Awake() {
    if (Engine::UI::Button* button = _button.Get()) button->OnClick().AddListener([this] { OnClick(); });
}

void GunShopEntry::OnDestroy() {
    if (Engine::UI::Button* button = _button.Get()) button->OnClick().RemoveAllListeners();
}

void GunShopEntry::Setup(int id, const Engine::Gfx::Sprite& icon, int amount,
                         const Engine::Gfx::Sprite& currency, bool available, bool equipped) {
    if (Engine::UI::Image* image = _icon.Get()) image->SetSprite(icon);
    _id = id;
    _available = available;
    // Ownership wins: with available and equipped both true this stores false, so the row shows
    // its price and keeps its button live.
    _equipped = equipped && !available;
    ShopHelper::ShowPrice(_price.Get(), _currency.Get(), _state.Get(), available, amount, currency,
                          _equipped ? EquippedCaption : OwnedCaption);
    ShopHelper::ShowText(_hint.Get(), available ? "" : _equipped ? EquippedHint : EquipHint);
    if (Engine::UI::Image* mark = _mark.Get()) mark->SetEnabled(_equipped);
    if (Engine::UI::Button* button = _button.Get()) button->SetInteractable(!_equipped);
}

void GunShopEntry::SetCaption(const std::string& caption) {
    ShopHelper::ShowText(_caption.Get(), caption);
}

void GunShopEntry::OnClick() {
    // Covers direct calls, which bypass the button's interactable flag.
    if (_equipped) return;
    Framework::ChannelBus<Events::UIGunSelectedEvent>::Channel += Events::UIGunSelectedEvent{_id};
}

}  // namespace Tessel::Pellow::UI
