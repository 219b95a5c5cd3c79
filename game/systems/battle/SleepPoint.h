// One placed sleep point: where the player lies down and how close it must stay.
#pragma once

#include <glm/vec3.hpp>

namespace Tessel::Pellow::Systems {

struct SleepPoint {
    glm::vec3 Position{0.0f};
    float UseRadiusSq = 0.0f;  // also the leave circle of the sleep preparation
};

}  // namespace Tessel::Pellow::Systems
