// One placed shop: what it sells and where the player stands to open it.
#pragma once

#include <glm/vec2.hpp>

#include "game/systems/shops/ShopType.h"

namespace Tessel::Pellow::Systems {

struct Shop {
    ShopType Type{};
    glm::vec2 Position{0.0f};  // ground plane: world x, world z
    float UseRadiusSq = 0.0f;
};

}  // namespace Tessel::Pellow::Systems
