// The exchanger kind the camp uses: trades one mutable currency for another at an authored rate, at
// most a batch of units per step, and describes its world label.
#pragma once

#include <string>

#include "game/db/ExchangerDescriptionBase.h"
#include "game/db/ExchangerUIPlacement.h"
#include "game/systems/resources/MutableCurrencyType.h"
#include "game/systems/resources/SerializedResource.h"

namespace Tessel::Pellow {

class DefaultResourceExchangerDescription : public ExchangerDescriptionBase {
public:
    using Resource = Systems::SerializedResource<Systems::MutableCurrencyType>;

    const Resource& From() const { return _from; }  // currency taken and amount per unit traded
    const Resource& To() const { return _to; }      // currency given and amount per unit traded
    int GrabOnce() const { return _grabOnce; }      // most units traded in one step
    const std::string& ExchangeCaptionKey() const { return _exchangeCaptionKey; }
    const ExchangerUIPlacement& UIPlacement() const { return _uiPlacement; }
    bool ShowCurrency() const { return _showCurrency; }
    bool ShowPrice() const { return _showPrice; }
    bool UseFromIcon() const { return _useFromIcon; }
    bool UseFromPrice() const { return _useFromPrice; }

    // True while the player holds at least one lot of the source currency.
    bool CanExchange(const GlobalState& state) const override;
    // Takes up to `_grabOnce` lots, never more than the player holds, and pays `_to` for each.
    void Exchange(GlobalState& state, int exchangerId) const override;
    // Lots of the source currency one step takes from a holding of `held` units.
    int UnitsTaken(int held) const;

    // The icon and the number are those of the source or of the target, as authored.
    View::ExchangerUIInfo BuildData(const UIDb& db) const override;

    // This kind's own values; the traded resources are read by the loader (their currencies are the
    // mutable ones only).
    template <class V>
    void Reflect(V& v) {
        v.Field("_grabOnce", _grabOnce, Engine::AtLeast(1));
        v.Field("_exchangeCaptionKey", _exchangeCaptionKey);
        v.Field("_uiPlacement", _uiPlacement);
        v.Field("_showCurrency", _showCurrency);
        v.Field("_showPrice", _showPrice);
        v.Field("_useFromIcon", _useFromIcon);
        v.Field("_useFromPrice", _useFromPrice);
    }

private:
    friend class DbLoader;

    Resource _from{};
    Resource _to{};
    int _grabOnce = 0;
    std::string _exchangeCaptionKey;
    ExchangerUIPlacement _uiPlacement;
    bool _showCurrency = false;
    bool _showPrice = false;
    bool _useFromIcon = false;
    bool _useFromPrice = false;
};

}  // namespace Tessel::Pellow
