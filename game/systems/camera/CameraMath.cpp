#include "game/systems/camera/CameraMath.h"

#include <cmath>

#include "core/utils/NativeCurveHelper.h"

namespace Tessel::Pellow::Systems {

glm::quat CameraMath::EulerToRotation(glm::vec3 degrees) {
    const glm::vec3 half = glm::radians(degrees) * 0.5f;
    const float cx = std::cos(half.x), sx = std::sin(half.x);
    const float cy = std::cos(half.y), sy = std::sin(half.y);
    const float cz = std::cos(half.z), sz = std::sin(half.z);
    return glm::quat(cx * cy * cz + sx * sy * sz,   // w
                     sx * cy * cz + cx * sy * sz,   // x
                     cx * sy * cz - sx * cy * sz,   // y
                     cx * cy * sz - sx * sy * cz);  // z
}

glm::quat CameraMath::Pitch(float degrees) {
    const float half = glm::radians(degrees) * 0.5f;
    return glm::quat(std::cos(half), std::sin(half), 0.0f, 0.0f);
}

float CameraMath::Evaluate(const Corvane::Core::AnimationCurve& curve, float t) {
    if (curve.Length() == 0) return 0.0f;
    // The packed form is what the curve evaluator reads; a camera reads a value or two per frame, so
    // packing on demand is cheaper than keeping a copy in step with the configuration.
    Corvane::Core::Utils::NativeCurve native =
        Corvane::Core::Utils::NativeCurveHelper::ToNative(curve, Engine::Allocator::Persistent);
    const float value = native.Evaluate(t);
    native.Dispose();
    return value;
}

}  // namespace Tessel::Pellow::Systems
