// One object flying into its bag slot.
#pragma once

#include <glm/vec3.hpp>

namespace Tessel::Pellow::Systems {

struct FlyingItemData {
    glm::vec3 LocalDestination{0.0f};  // the bag slot, in the player view's local space
    float StartTime = 0.0f;            // game time
    glm::vec3 StartPosition{0.0f};     // world
    float Padding = 0.0f;
};

}  // namespace Tessel::Pellow::Systems
