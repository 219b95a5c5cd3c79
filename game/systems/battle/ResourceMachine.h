// A resource machine that fills a loot point over time. The list exists but no level places one.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

namespace Tessel::Pellow::Systems {

struct ResourceMachine {
    glm::vec2 Position{0.0f};
    float UseRadiusSq = 0.0f;
    int32_t DbId = 0;
    int32_t LootPointId = 0;
    int32_t Storage = 0;
    int32_t Capacity = 0;
    uint16_t ProcessStartCondition = 0;
    uint16_t InProgress = 0;
};

}  // namespace Tessel::Pellow::Systems
