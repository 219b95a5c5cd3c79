// Conversion from the tradeable kinds to the full set of resource kinds.
#pragma once

#include "game/systems/resources/CurrencyType.h"
#include "game/systems/resources/MutableCurrencyType.h"

namespace Tessel::Pellow::Systems {

struct CurrencyHelper {
    // The kind with the same value: the two enumerations agree on every tradeable kind.
    static constexpr CurrencyType Into(MutableCurrencyType type) { return static_cast<CurrencyType>(type); }
};

}  // namespace Tessel::Pellow::Systems
