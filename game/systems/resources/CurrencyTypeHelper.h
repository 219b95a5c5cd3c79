// How each resource kind behaves: whether it is carried in the bag, whether a gain flies to the HUD
// and whether a payment in it animates. `None`, `Max` and unnamed values do none of these.
#pragma once

#include "game/systems/resources/CurrencyType.h"

namespace Tessel::Pellow::Systems {

struct CurrencyTypeHelper {
    // Only gems are physical items stacked on the player's back.
    static constexpr bool Wearable(CurrencyType type) { return type == CurrencyType::Gems; }

    // Gems are shown by the bag instead, so a gem gain does not also fly to the counter.
    static constexpr bool ShouldFlyToUI(CurrencyType type) {
        return type == CurrencyType::Gold || type == CurrencyType::Gears || type == CurrencyType::Keys;
    }

    // Keys are delivered by their own flight to the teleport, not by a payment animation.
    static constexpr bool Animated(CurrencyType type) {
        return type == CurrencyType::Gold || type == CurrencyType::Gears || type == CurrencyType::Gems;
    }
};

}  // namespace Tessel::Pellow::Systems
