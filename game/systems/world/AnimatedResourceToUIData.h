// A flight to the HUD waiting for its start time.
#pragma once

#include <glm/vec3.hpp>

#include "game/systems/resources/CurrencyType.h"

namespace Tessel::Pellow::Systems {

struct AnimatedResourceToUIData {
    AnimatedResourceToUIData() = default;
    AnimatedResourceToUIData(glm::vec3 startPosition, CurrencyType currency, float startTime,
                             glm::ivec3 mutationData)
        : StartPosition(startPosition),
          Currency(currency),
          StartTime(startTime),
          MutationData(mutationData) {}

    glm::vec3 StartPosition{0.0f};  // where gold and gears appear
    CurrencyType Currency = CurrencyType::None;
    float StartTime = 0.0f;      // game time
    glm::ivec3 MutationData{0};  // for keys, x is the key gem's index
};

}  // namespace Tessel::Pellow::Systems
