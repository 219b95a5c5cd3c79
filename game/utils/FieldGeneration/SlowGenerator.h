// Lays out a level's snow field: random walkers wander from near the centre and turn the cells
// they visit into floor, then every empty cell touching floor becomes wall and walls boxed in by
// floor become floor again. The same seed and configuration give the same grid on every machine.
//
// Usage: auto grid = SlowGenerator::GenerateField(seed, config); read grid[x + y * width];
// grid.Dispose() when done (the caller owns it; it comes from the TempJob allocator).
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/jobs/JobArray.h"
#include "engine/jobs/JobList.h"
#include "game/utils/FieldGeneration/FieldGenerationConfig.h"
#include "game/utils/FieldGeneration/SeededRandom.h"
#include "game/utils/FieldGeneration/SnowCellType.h"

namespace Tessel::Pellow::Utils::FieldGeneration {

class SlowGenerator {
public:
    struct Walker {
        glm::ivec2 Position;   // a cell
        glm::ivec2 Direction;  // one of the four unit steps
    };

    // A grid of FieldWidth x FieldHeight cells in rows (cell (x, y) at x + y * FieldWidth).
    // Fields up to 4 cells high are all floor and draw nothing. A field without interior columns
    // (width below 3) cannot keep floor off its border and stays all empty; a non-positive size
    // gives an empty grid.
    static Engine::JobArray<SnowCellType> GenerateField(uint32_t hash, const FieldGenerationConfig& config);

    // The steps of GenerateField, open so that hand-made grids and walker lists can exercise them.

    // One draw; k = trunc(u * 3.99) picks down, up, right, left (left a little less likely).
    static glm::ivec2 RandomDirection(SeededRandom& generator);
    // Cells whose value is odd, that is floor.
    static int NumberOfFloors(const Engine::JobArray<SnowCellType>& grid);
    // Passes of mark, die, turn, spawn, move and clamp until the floor share exceeds FillAmount or
    // Iterations passes have run (at least one), then CreateWalls.
    static void FloorLoop(Engine::JobArray<SnowCellType>& grid, Engine::JobList<Walker>& walkers,
                          const FieldGenerationConfig& config, SeededRandom& generator);
    // Walls every empty orthogonal neighbour of a floor cell, then RemoveSingleWalls. The last
    // column and row are not scanned (floor never reaches them).
    static void CreateWalls(Engine::JobArray<SnowCellType>& grid, glm::ivec2 size);
    // A wall whose in-grid orthogonal neighbours are all floor becomes floor; in place, and the
    // last column and row are not tested.
    static void RemoveSingleWalls(Engine::JobArray<SnowCellType>& grid, glm::ivec2 size);
};

}  // namespace Tessel::Pellow::Utils::FieldGeneration
