// One gem heap (or single gem) on the field; its index in the battle state's list is its id.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "game/systems/resources/CurrencyType.h"

namespace Tessel::Pellow::Systems {

struct LootPoint {
    glm::vec2 Center{0.0f};  // ground plane: world x, world z
    float UseRadiusSq = 0.0f;
    CurrencyType Currency = CurrencyType::Gems;
    int32_t Amount = 0;    // units left
    int32_t Capacity = 0;  // units placed at the start
};

}  // namespace Tessel::Pellow::Systems
