// A walkable circle in the ground plane (world x and z), such as the camp. The radius is kept squared
// because every test against it compares squared distances.
#pragma once

#include <glm/vec2.hpp>

namespace Tessel::Pellow::Systems {

struct CircleCollider {
    glm::vec2 Position{0.0f};  // centre, world x and z
    float RadiusSq = 0.0f;
};

}  // namespace Tessel::Pellow::Systems
