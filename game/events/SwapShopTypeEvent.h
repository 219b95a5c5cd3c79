// The player entered a shop (its type and index) or left one (type None, index -1).
// Pushed by: ShopActivationSystem when the player enters or leaves a shop.
// Taken by: LifeCycleSystem's shop handling, all.
// Cleared by: nobody else.
#pragma once

#include <cstdint>

#include "game/systems/shops/ShopType.h"

namespace Tessel::Pellow::Events {

struct SwapShopTypeEvent {
    Systems::ShopType Type{};
    int32_t ShopId = 0;  // index into the battle state's shops

    SwapShopTypeEvent() = default;
    SwapShopTypeEvent(int32_t shopId, Systems::ShopType type) : Type(type), ShopId(shopId) {}
    // Leaving a shop names none.
    explicit SwapShopTypeEvent(Systems::ShopType type) : Type(type), ShopId(-1) {}
};

}  // namespace Tessel::Pellow::Events
