#include "game/ui/StoreEntry.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "game/events/UIBoostPurchaseEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/ui/CaptionHelper.h"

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
    // A row that can no longer be bought shows no price at all.
    if (Engine::UI::Text* price = _price.Get()) {
        price->SetEnabled(available);
        if (available) price->SetText(std::to_string(amount));
    }
    if (Engine::UI::Image* image = _currency.Get()) {
        image->SetEnabled(available);
        if (available) image->SetSprite(currency);
    }
}

void StoreEntry::OnClick() {
    if (!_available) return;
    Framework::ChannelBus<Events::UIBoostPurchaseEvent>::Channel += Events::UIBoostPurchaseEvent{_id};
}

}  // namespace Tessel::Pellow::UI
