// One entry of a resource change: an amount of one kind, positive for a gain, negative for a payment.
#pragma once

#include <cstdint>

#include "game/systems/resources/CurrencyType.h"

namespace Tessel::Pellow::Systems {

struct ResourceValue {
    int32_t Amount = 0;
    CurrencyType Currency{};

    friend bool operator==(const ResourceValue&, const ResourceValue&) = default;
};

}  // namespace Tessel::Pellow::Systems
