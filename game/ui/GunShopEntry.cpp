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
                         const Engine::Gfx::Sprite& currency, bool available) {
    if (Engine::UI::Image* image = _icon.Get()) image->SetSprite(icon);
    _id = id;
    _available = available;
    ShopHelper::ShowPrice(_price.Get(), _currency.Get(), available, amount, currency);
}

void GunShopEntry::OnClick() {
    if (!_available) return;
    Framework::ChannelBus<Events::UIGunSelectedEvent>::Channel += Events::UIGunSelectedEvent{_id};
}

}  // namespace Tessel::Pellow::UI
