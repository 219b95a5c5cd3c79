// An authored amount of one currency, as prices and exchange rates are written in the configuration.
// `T` is CurrencyType or MutableCurrencyType.
#pragma once

#include <cstdint>
#include <string>

#include "game/systems/resources/CurrencyType.h"
#include "game/systems/resources/MutableCurrencyType.h"

namespace Tessel::Pellow::Systems {

template <typename T>
struct SerializedResource {
    int32_t Amount = 0;
    T Currency{};

    // "Gold: 25": the currency's name, a colon, a space and the amount.
    std::string ToString() const { return Systems::ToString(Currency) + ": " + std::to_string(Amount); }

    friend bool operator==(const SerializedResource&, const SerializedResource&) = default;
};

}  // namespace Tessel::Pellow::Systems
