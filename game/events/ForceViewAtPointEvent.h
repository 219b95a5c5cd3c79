// Turns the player toward a direction in the ground plane, for facing the target of a process.
// Pushed by: WorldSyncSystem when the player turns toward a process target.
// Taken by: BattleSystem in the next frame, one.
// Cleared by: nobody else.
#pragma once

#include <glm/vec2.hpp>

namespace Tessel::Pellow::Events {

struct ForceViewAtPointEvent {
    glm::vec2 Point{0.0f};  // direction: world x, world z
};

}  // namespace Tessel::Pellow::Events
