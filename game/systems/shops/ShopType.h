// What a shop sells. `None` announces that the player left a shop.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Systems {

enum class ShopType : int32_t {
    None = 0,
    Guns = 1,
    Bonuses = 2,
    Max = 3,  // count marker, never a shop's type
};

}  // namespace Tessel::Pellow::Systems
