// Per-snow-cell (temperature, snow level) pair packed into 16-bit fixed point; every cell starts full.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Systems {

struct MeltingConstraint {
    static constexpr uint16_t Converter = 65535;

    uint16_t Temperature = 0;
    uint16_t Snowlevel = 0;

    MeltingConstraint() = default;
    // Both inputs are fractions in [0, 1].
    MeltingConstraint(float temperature, float snowLevel)
        : Temperature(static_cast<uint16_t>(temperature * Converter)),
          Snowlevel(static_cast<uint16_t>(snowLevel * Converter)) {}
};

}  // namespace Tessel::Pellow::Systems
