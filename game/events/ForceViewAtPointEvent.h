// Turns the player toward a direction in the ground plane, for facing the target of a process.
#pragma once

#include <glm/vec2.hpp>

namespace Tessel::Pellow::Events {

struct ForceViewAtPointEvent {
    glm::vec2 Point{0.0f};  // direction: world x, world z
};

}  // namespace Tessel::Pellow::Events
