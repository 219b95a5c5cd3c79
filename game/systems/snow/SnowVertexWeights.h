// Which four snow cells a vertex blends and how much of each, packed into 8 bytes so the vertex job
// reads little memory. Corner k is (cx, cy), (cx, cy + 1), (cx + 1, cy + 1), (cx + 1, cy) for k = 0..3.
#pragma once

#include <cstdint>

#include <glm/vec4.hpp>

namespace Tessel::Pellow::Systems {

struct SnowVertexWeights {
    uint8_t Constraint0 = 0;
    uint8_t Constraint1 = 0;
    uint8_t Constraint2 = 0;
    uint8_t Constraint3 = 0;
    uint8_t Weight0 = 0;
    uint8_t Weight1 = 0;
    uint8_t Weight2 = 0;
    uint8_t Weight3 = 0;

    SnowVertexWeights() = default;
    // Weights are fractions in [0, 1], stored as truncated bytes.
    SnowVertexWeights(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, glm::vec4 weights)
        : Constraint0(c0),
          Constraint1(c1),
          Constraint2(c2),
          Constraint3(c3),
          Weight0(static_cast<uint8_t>(weights.x * 255.0f)),
          Weight1(static_cast<uint8_t>(weights.y * 255.0f)),
          Weight2(static_cast<uint8_t>(weights.z * 255.0f)),
          Weight3(static_cast<uint8_t>(weights.w * 255.0f)) {}
};

static_assert(sizeof(SnowVertexWeights) == 8, "vertex weights are packed into 8 bytes");

}  // namespace Tessel::Pellow::Systems
