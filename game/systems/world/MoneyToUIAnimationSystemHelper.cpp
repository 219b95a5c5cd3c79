/*
 * Two stateless functions for the HUD flights: one undoes the camera's projection for a point, the
 * other turns a phase into a signed push strength.
 */
#include "game/systems/world/MoneyToUIAnimationSystemHelper.h"

#include <algorithm>
#include <cmath>

#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

namespace Tessel::Pellow::Systems {

void MoneyToUIAnimationSystemHelper::ScreenToWorldPosition(glm::vec3 coord, const glm::mat4& view,
                                                           const glm::mat4& projection, glm::vec3& output) {
    const glm::mat4 inverse = glm::inverse(projection * view);
    const glm::vec4 q = inverse * glm::vec4(coord, 1.0f);
    // The inverse projection generally leaves w different from 1, so the division is needed to get
    // a position.
    output = glm::vec3(q) / q.w;
}

float MoneyToUIAnimationSystemHelper::ConvertTangentLifetimeToVelocity(float lifetime) {
    const float f = std::min(lifetime - std::floor(lifetime), 1.0f);
    // Written so that NaN takes this branch too.
    if (!(f >= 0.0f)) return -1.0f;
    // For example, 0.25 gives 0, 0.375 gives 0.5 and 0.75 gives 0 again.
    return 1.0f - 4.0f * std::abs(f - 0.5f);
}

}  // namespace Tessel::Pellow::Systems
