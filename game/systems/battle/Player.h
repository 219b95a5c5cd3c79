// The running player: where it is, how fast the stick drives it and which way the figure faces.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Tessel::Pellow::Systems {

struct Player {
    glm::vec3 Position{0.0f};
    float Velocity = 0.0f;  // joystick deflection squared, 0..1: the speed processes and shops test
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};     // current facing
    glm::quat RawRotation{1.0f, 0.0f, 0.0f, 0.0f};  // the facing it turns towards
};

}  // namespace Tessel::Pellow::Systems
