// The index arithmetic and tables of the snow grid: cell ids (patch and ring), per-vertex weights,
// links from a patch's ring into its neighbours' levels, default tables and the preset shapes
// carved at the field's entrance and end. Level building calls these; the melting reads the result.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/jobs/JobArray.h"
#include "game/systems/snow/MeltingConstraint.h"
#include "game/systems/snow/SnowVertex.h"
#include "game/systems/snow/SnowVertexWeights.h"

namespace Tessel::Pellow::Systems {

// A ring cell's level lives in another patch (or in the shared base levels); the vertex job only reads it.
using SnowLevelLink = const uint16_t*;

// Ids: a cell (x, y) of a gx x gy patch has id x + y * gx; the one-cell ring around the patch
// continues from b = gx * gy (see ConvertConstraintId). The level of an id below b is the patch's
// own SnowLevel[id]; above, it is whatever BoundsLinks[id - b] points at.
struct SnowSimulationHelper {
    static constexpr uint16_t FullSnow = 65535;

    // The eight neighbouring patches, in the order every neighbour table uses (field grid, y along z):
    // up, up-right, right, down-right, down, down-left, left, up-left.
    static constexpr std::array<glm::ivec2, 8> NeighbourDirections = {
        glm::ivec2{0, 1},  glm::ivec2{1, 1},   glm::ivec2{1, 0},  glm::ivec2{1, -1},
        glm::ivec2{0, -1}, glm::ivec2{-1, -1}, glm::ivec2{-1, 0}, glm::ivec2{-1, 1}};

    // Ring cells of a patch, i.e. the length of its BoundsLinks.
    static int RingCellCount(glm::ivec2 grid) { return 2 * (grid.x + grid.y) + 4; }

    // World size of one snow cell of a patch `sizeX` wide with `gx` cells (the same as sizeX / gx;
    // kept in this form so the results match level building's to the bit).
    static float SnowCellSize(float sizeX, int gx);

    // One shared weights table for every patch of a level: all patches have the same local layout.
    static Engine::JobArray<SnowVertexWeights> BuildVertexWeights(
        const Engine::JobArray<SnowVertex>& vertices, glm::ivec2 initialGrid, glm::vec2 initialSize);

    // Normalised inverse squared distances from `position` to the four corners; a corner closer
    // than about 0.003 takes almost all the weight.
    static glm::vec4 CalculateInverseDistanceWeight(glm::vec3 position, std::span<const glm::vec3, 4> coords);

    static uint8_t ConvertConstraintId(glm::ivec2 coord, glm::ivec2 grid);

    // Floor for the grid maths: truncate, minus one below zero (so -2.0 gives -3).
    static int32_t FastFloor(float value) {
        const int32_t truncated = static_cast<int32_t>(value);
        return value < 0.0f ? truncated - 1 : truncated;
    }

    static Engine::JobArray<MeltingConstraint> BuildDefaultConstraints(glm::ivec2 grid);
    static Engine::JobArray<uint16_t> BuildDefaultSnowLevel(glm::ivec2 grid);

    // `neighbours` holds, per direction of NeighbourDirections, the start of that patch's SnowLevel
    // or null; `defaultLevels` holds [0] melted and [1] full base levels. Ring cells without a
    // neighbour read full snow.
    static void BuildBoundsLinks(const Engine::JobArray<SnowLevelLink>& bounds,
                                 std::span<const SnowLevelLink> defaultLevels, glm::ivec2 grid,
                                 std::span<const SnowLevelLink, 8> neighbours);

    // The row below the patch reads `startLevel`: the entrance opens onto bare ground.
    static void FillStartLevels(const Engine::JobArray<SnowLevelLink>& bounds, glm::ivec2 grid,
                                SnowLevelLink startLevel);

    // A ramp into the snow: rows 0..4 get 0, 1/4, 1/2, 3/4 and full snow.
    static void MeltStartCell(const Engine::JobArray<uint16_t>& levels, glm::ivec2 grid);
    // A bowl: melted near the patch centre, rising to full snow towards its edges.
    static void MeltCellRadially(const Engine::JobArray<uint16_t>& levels, glm::ivec2 grid);

    static glm::vec4 UnpackWeights(const SnowVertexWeights& weights) {
        constexpr float Scale = 1.0f / 255.0f;
        return {static_cast<float>(weights.Weight0) * Scale, static_cast<float>(weights.Weight1) * Scale,
                static_cast<float>(weights.Weight2) * Scale, static_cast<float>(weights.Weight3) * Scale};
    }
    // (temperature, snow level) as fractions.
    static glm::vec2 UnpackConstraint(const MeltingConstraint& constraint) {
        constexpr float Scale = 1.0f / 65535.0f;
        return {static_cast<float>(constraint.Temperature) * Scale,
                static_cast<float>(constraint.Snowlevel) * Scale};
    }
};

}  // namespace Tessel::Pellow::Systems
