#include "game/ui/GunShopEntry.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "game/events/UIGunSelectedEvent.h"
#include "game/framework/ChannelBus.h"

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
    if (Engine::UI::Text* price = _price.Get()) {
        price->SetEnabled(available);
        if (available) price->SetText(std::to_string(amount));
    }
    if (Engine::UI::Image* image = _currency.Get()) {
        image->SetEnabled(available);
        if (available) image->SetSprite(currency);
    }
}

void GunShopEntry::OnClick() {
    if (!_available) return;
    Framework::ChannelBus<Events::UIGunSelectedEvent>::Channel += Events::UIGunSelectedEvent{_id};
}

}  // namespace Tessel::Pellow::UI
