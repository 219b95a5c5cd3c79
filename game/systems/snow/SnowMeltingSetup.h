// The authored shape of the snow: cells per patch, ground and snow heights, patch size and mesh resolution.
// Stored in the UI database and read by level building and the melting.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

namespace Tessel::Pellow::Systems {

struct SnowMeltingSetup {
    // Snow cells per patch along x and z (gx, gy). A cell id, ring included, must fit in a byte:
    // (gx + 2) * (gy + 2) <= 256.
    glm::ivec2 Grid{0};
    glm::vec2 Height{0.0f};      // x: ground height, y: full snow height
    glm::vec2 Size{0.0f};        // world size of one patch along x and z
    int32_t GridResolution = 0;  // mesh vertices per patch side (below 2 is built as 2)

    // The largest cell-id count a byte can address.
    static constexpr int MaxCellIds = 256;
};

}  // namespace Tessel::Pellow::Systems
