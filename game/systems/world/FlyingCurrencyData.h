// One coin, gear or key flying to its HUD counter: the sideways push, the spin and the scale.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

namespace Tessel::Pellow::Systems {

struct FlyingCurrencyData {
    glm::vec3 Tangent{0.0f};   // sideways push, units per second at full strength
    float Lifetime = 0.0f;     // phase of the push: starts negative and grows
    glm::vec3 Rotation{0.0f};  // spin axis
    uint16_t MarkDead = 0;     // 1 once the object reached its counter
    uint16_t Scale = 0;        // full uniform scale as a half float (glm::packHalf1x16)
};

}  // namespace Tessel::Pellow::Systems
