// One key gem flying onto its slot at the level-end teleport.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Tessel::Pellow::Systems {

struct LevelEndKeyAnimationData {
    glm::vec3 From{0.0f};    // world
    float StartTime = 0.0f;  // game time
    glm::vec3 To{0.0f};      // world position of the slot
    float Padding = 0.0f;
    glm::quat RotationFrom{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat RotationTo{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace Tessel::Pellow::Systems
