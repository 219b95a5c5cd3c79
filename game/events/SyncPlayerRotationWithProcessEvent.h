// A process started: the player view turns toward the process's target object.
// Pushed by: SleepPointActivationSystem when a sleep preparation starts.
// Taken by: WorldSyncSystem, one.
// Cleared by: the life cycle when the next level is built.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>

#include "game/systems/processes/ProcessType.h"

namespace Tessel::Pellow::Events {

struct SyncPlayerRotationWithProcessEvent {
    // Qualified: a member named like its unqualified type would change that name's meaning in the class.
    Systems::ProcessType ProcessType{};
    int32_t EntityId = 0;        // index of the target in the list its process type selects
    glm::ivec2 InternalData{0};  // not read
};

}  // namespace Tessel::Pellow::Events
