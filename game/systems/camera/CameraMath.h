// Small helpers the camera systems share: the engine's Euler order turned into a quaternion, and a
// one-off evaluation of an authored curve on the main thread.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "core/AnimationCurve.h"

namespace Tessel::Pellow::Systems {

class CameraMath {
public:
    // Euler angles in degrees applied about z, then x, then y (R = Ry * Rx * Rz).
    static glm::quat EulerToRotation(glm::vec3 degrees);
    // A rotation about the x axis only.
    static glm::quat Pitch(float degrees);
    // The curve's value at `t`; 0 for a curve without keys.
    static float Evaluate(const Corvane::Core::AnimationCurve& curve, float t);
};

}  // namespace Tessel::Pellow::Systems
