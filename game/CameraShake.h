// The camera shake in progress: an offset added on top of the camera's resting position.
#pragma once

#include <glm/vec3.hpp>

namespace Tessel::Pellow {

struct CameraShake {
    glm::vec3 Offset{0.0f};
    float LocalTime = 0.0f;
    float Duration = 0.0f;
    bool Active = false;
};

}  // namespace Tessel::Pellow
