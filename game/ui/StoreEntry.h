// One boost row of a boost shop: its name and what it gives, how often it was bought of its maximum,
// its icon, and its next price while it can still be bought ("Max" once it cannot). A tap on an
// available row asks for the purchase.
#pragma once

#include <string>

#include "engine/gfx/Sprite.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Tessel::Pellow::UI {

class StoreEntry final : public Engine::Component {
public:
    static constexpr const char* CountCaption = "{0} / {1}";
    static constexpr const char* MaxCaption = "Max";

    template <class V>
    void Reflect(V& v) {
        v.Field("_count", _count);
        v.Field("_icon", _icon);
        v.Field("_price", _price);
        v.Field("_currency", _currency);
        v.Field("_button", _button);
        v.Field("_caption", _caption);
        v.Field("_effect", _effect);
        v.Field("_state", _state);
    }

    void Setup(int id, int purchased, int max, const Engine::Gfx::Sprite& icon, int amount,
               const Engine::Gfx::Sprite& currency, bool available);
    // The boost's name and what one purchase gives, from its configuration.
    void SetCaption(const std::string& caption, const std::string& effect);
    void OnClick();

    int Id() const { return _id; }
    bool Available() const { return _available; }
    Engine::UI::Text* Count() const { return _count.Get(); }
    Engine::UI::Text* Price() const { return _price.Get(); }
    Engine::UI::Image* Currency() const { return _currency.Get(); }
    Engine::UI::Button* Button() const { return _button.Get(); }
    Engine::UI::Text* Caption() const { return _caption.Get(); }
    Engine::UI::Text* Effect() const { return _effect.Get(); }
    // The pill's word when the row shows no price.
    Engine::UI::Text* State() const { return _state.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::UI::Text> _count;
    Engine::Ref<Engine::UI::Image> _icon;
    Engine::Ref<Engine::UI::Text> _price;
    Engine::Ref<Engine::UI::Image> _currency;
    Engine::Ref<Engine::UI::Button> _button;
    Engine::Ref<Engine::UI::Text> _caption;
    Engine::Ref<Engine::UI::Text> _effect;
    Engine::Ref<Engine::UI::Text> _state;
    int _id = 0;
    bool _available = false;
};

}  // namespace Tessel::Pellow::UI
