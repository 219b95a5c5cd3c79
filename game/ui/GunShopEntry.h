// One gun row of the gun shop: the gun's name and icon and, while it is not owned, its price. An owned
// gun says "Owned" and a tap equips it again; the gun in the player's hands is marked and ignores taps.
// A tap on a row that can be bought asks for the gun.
#pragma once

#include <string>

#include "engine/gfx/Sprite.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Tessel::Pellow::UI {

class GunShopEntry final : public Engine::Component {
public:
    static constexpr const char* OwnedCaption = "Owned";
    static constexpr const char* EquippedCaption = "Equipped";
    static constexpr const char* EquipHint = "Tap to equip";
    static constexpr const char* EquippedHint = "In your hands";

    template <class V>
    void Reflect(V& v) {
        v.Field("_icon", _icon);
        v.Field("_price", _price);
        v.Field("_currency", _currency);
        v.Field("_button", _button);
        v.Field("_caption", _caption);
        v.Field("_hint", _hint);
        v.Field("_state", _state);
        v.Field("_mark", _mark);
    }

    // `available`: not owned yet, so the row sells it; `equipped`: the gun the player holds.
    void Setup(int id, const Engine::Gfx::Sprite& icon, int amount, const Engine::Gfx::Sprite& currency,
               bool available, bool equipped = false);
    // The gun's name, from its configuration.
    void SetCaption(const std::string& caption);
    // Buys a gun for sale, equips an owned one; the equipped gun ignores taps.
    void OnClick();

    int Id() const { return _id; }
    bool Available() const { return _available; }
    bool Equipped() const { return _equipped; }
    Engine::UI::Text* Caption() const { return _caption.Get(); }
    Engine::UI::Text* Hint() const { return _hint.Get(); }
    Engine::UI::Text* State() const { return _state.Get(); }
    Engine::UI::Image* Mark() const { return _mark.Get(); }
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
    Engine::Ref<Engine::UI::Text> _caption;
    Engine::Ref<Engine::UI::Text> _hint;
    Engine::Ref<Engine::UI::Text> _state;
    Engine::Ref<Engine::UI::Image> _mark;
    int _id = 0;
    bool _available = false;
    bool _equipped = false;
};

}  // namespace Tessel::Pellow::UI
