// One boost row of a boost shop: how often it was bought of its maximum, its icon, and its next
// price while it can still be bought. A tap on an available row asks for the purchase.
#pragma once

#include "engine/gfx/Sprite.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Tessel::Pellow::UI {

class StoreEntry final : public Engine::Component {
public:
    static constexpr const char* CountCaption = "{0} / {1}";

    template <class V>
    void Reflect(V& v) {
        v.Field("_count", _count);
        v.Field("_icon", _icon);
        v.Field("_price", _price);
        v.Field("_currency", _currency);
        v.Field("_button", _button);
    }

    void Setup(int id, int purchased, int max, const Engine::Gfx::Sprite& icon, int amount,
               const Engine::Gfx::Sprite& currency, bool available);
    void OnClick();

    int Id() const { return _id; }
    bool Available() const { return _available; }
    Engine::UI::Text* Count() const { return _count.Get(); }
    Engine::UI::Text* Price() const { return _price.Get(); }
    Engine::UI::Image* Currency() const { return _currency.Get(); }
    Engine::UI::Button* Button() const { return _button.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::UI::Text> _count;
    Engine::Ref<Engine::UI::Image> _icon;
    Engine::Ref<Engine::UI::Text> _price;
    Engine::Ref<Engine::UI::Image> _currency;
    Engine::Ref<Engine::UI::Button> _button;
    int _id = 0;
    bool _available = false;
};

}  // namespace Tessel::Pellow::UI
