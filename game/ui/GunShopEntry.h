// One gun row of the gun shop: the gun's icon and, while it is not owned, its price. A tap on a row
// that can be bought asks for the gun.
#pragma once

#include "engine/gfx/Sprite.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Tessel::Pellow::UI {

class GunShopEntry final : public Engine::Component {
public:
    template <class V>
    void Reflect(V& v) {
        v.Field("_icon", _icon);
        v.Field("_price", _price);
        v.Field("_currency", _currency);
        v.Field("_button", _button);
    }

    void Setup(int id, const Engine::Gfx::Sprite& icon, int amount, const Engine::Gfx::Sprite& currency,
               bool available);
    void OnClick();

    int Id() const { return _id; }
    bool Available() const { return _available; }
    Engine::UI::Text* Price() const { return _price.Get(); }
    Engine::UI::Button* Button() const { return _button.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::UI::Image> _icon;
    Engine::Ref<Engine::UI::Text> _price;
    Engine::Ref<Engine::UI::Image> _currency;
    Engine::Ref<Engine::UI::Button> _button;
    int _id = 0;
    bool _available = false;
};

}  // namespace Tessel::Pellow::UI
