// The data of one world-space label over a camp building: the icon, the number, the caption and
// which of them show, with the authored layout. Built by the descriptions, shown by ExchangerWorldUI.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "game/db/AssetRef.h"
#include "game/db/ExchangerUIPlacement.h"
#include "game/db/ViewTypes.h"

namespace Tessel::Pellow::View {

class ExchangerUIInfo {
public:
    ExchangerUIInfo() = default;
    ExchangerUIInfo(AssetRef<Engine::Gfx::Texture> currency, int32_t amount, std::string caption,
                    bool currencyActive, bool priceActive, const ExchangerUIPlacement& placement)
        : _currency(std::move(currency)),
          _amount(amount),
          _caption(std::move(caption)),
          _currencyActive(currencyActive),
          _priceActive(priceActive),
          _placement(placement) {}

    // The icon texture; none for labels without an icon.
    const AssetRef<Engine::Gfx::Texture>& Currency() const { return _currency; }
    int32_t Amount() const { return _amount; }
    // Shown verbatim: captions are authored text, not lookup keys.
    const std::string& Caption() const { return _caption; }
    bool CurrencyActive() const { return _currencyActive; }
    bool PriceActive() const { return _priceActive; }
    const ExchangerUIPlacement& Placement() const { return _placement; }

private:
    AssetRef<Engine::Gfx::Texture> _currency;
    int32_t _amount = 0;
    std::string _caption;
    bool _currencyActive = false;
    bool _priceActive = false;
    ExchangerUIPlacement _placement;
};

}  // namespace Tessel::Pellow::View
