#include "game/ui/StoreEntry.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "game/events/UIBoostPurchaseEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/ui/CaptionHelper.h"
#include "game/ui/ShopHelper.h"

namespace Tessel::Pellow::UI {

void StoreEntry::Awake() {
    if (Engine::UI::Button* button = _button.Get()) button->OnClick().AddListener([this] { OnClick(); });
}

void StoreEntry::OnDestroy() {
    // The button may go down with the row; its Ref then reads absent and there is nothing to remove.
    if (Engine::UI::Button* button = _button.Get()) button->OnClick().RemoveAllListeners();
}

void StoreEntry::Setup(int id, int purchased, int max, const Engine::Gfx::Sprite& icon, int amount,
                       const Engine::Gfx::Sprite& currency, bool available) {
    if (Engine::UI::Text* count = _count.Get())
        count->SetText(CaptionHelper::Format(CountCaption, purchased, max));
    if (Engine::UI::Image* image = _icon.Get()) image->SetSprite(icon);
    _id = id;
    _available = available;
    ShopHelper::ShowPrice(_price.Get(), _currency.Get(), _state.Get(), available, amount, currency,
                          MaxCaption);
    // A bought-out row reads as done: the pill greys out.
    if (Engine::UI::Button* button = _button.Get()) button->SetInteractable(available);
}

void StoreEntry::SetCaption(const std::string& caption, const std::string& effect) {
    ShopHelper::ShowText(_caption.Get(), caption);
    ShopHelper::ShowText(_effect.Get(), effect);
}

void StoreEntry::OnClick() {
    if (!_available) return;
    Framework::ChannelBus<Events::UIBoostPurchaseEvent>::Channel += Events::UIBoostPurchaseEvent{_id};
}

}  // namespace Tessel::Pellow::UI
