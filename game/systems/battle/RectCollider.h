// A walkable rectangle in the ground plane (world x and z), such as the bridge from the camp to the field.
#pragma once

#include <glm/vec2.hpp>

namespace Tessel::Pellow::Systems {

struct RectCollider {
    glm::vec2 BottomLeft{0.0f};  // smallest x and z, inclusive
    glm::vec2 TopRight{0.0f};    // largest x and z, inclusive
};

}  // namespace Tessel::Pellow::Systems
