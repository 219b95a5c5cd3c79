// One object flying out of the bag into an exchanger.
#pragma once

#include <glm/vec3.hpp>

namespace Tessel::Pellow::Systems {

struct BagExchangeItemData {
    glm::vec3 From{0.0f};    // world
    float Duration = 0.0f;   // seconds
    glm::vec3 To{0.0f};      // world
    float StartTime = 0.0f;  // game time
};

}  // namespace Tessel::Pellow::Systems
