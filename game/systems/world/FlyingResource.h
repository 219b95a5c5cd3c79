// A resource view flying between two poses. The level view state keeps a list of them, which nothing
// fills yet.
#pragma once

#include <glm/vec4.hpp>

#include "engine/scene/Ref.h"
#include "game/db/ViewTypes.h"

namespace Tessel::Pellow::Systems {

struct FlyingResource {
    float StartTime = 0.0f;
    float Duration = 0.0f;
    glm::vec4 From{0.0f};
    glm::vec4 To{0.0f};
    Engine::Ref<View::PlayerResourceViewBase> Reference;
    bool Recycle = false;
};

}  // namespace Tessel::Pellow::Systems
