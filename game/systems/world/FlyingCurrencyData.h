// One coin, gear or key flying to its HUD counter: the sideways push, the spin and the scale.
#pragma once

#include <cstdint>

#include <glm/gtc/packing.hpp>
#include <glm/vec3.hpp>

namespace Tessel::Pellow::Systems {

struct FlyingCurrencyData {
    glm::vec3 Tangent{0.0f};   // sideways push, units per second at full strength
    float Lifetime = 0.0f;     // phase of the push: starts negative and grows
    glm::vec3 Rotation{0.0f};  // spin axis
    uint16_t MarkDead = 0;     // 1 once the object reached its counter
    uint16_t Scale = 0;        // full uniform scale, half-precision bits: keeps the record at 32 bytes

    FlyingCurrencyData() = default;
    FlyingCurrencyData(glm::vec3 tangent, float lifetime, glm::vec3 rotation, uint16_t markDead, float scale)
        : Tangent(tangent),
          Lifetime(lifetime),
          Rotation(rotation),
          MarkDead(markDead),
          Scale(PackScale(scale)) {}

    float FullScale() const { return glm::unpackHalf1x16(Scale); }
    void SetFullScale(float scale) { Scale = PackScale(scale); }
    static uint16_t PackScale(float scale) { return glm::packHalf1x16(scale); }
};

static_assert(sizeof(FlyingCurrencyData) == 32, "flying records are packed for the job's cache lines");

}  // namespace Tessel::Pellow::Systems
