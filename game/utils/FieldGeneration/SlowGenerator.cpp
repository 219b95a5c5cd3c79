#include "game/utils/FieldGeneration/SlowGenerator.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

namespace Tessel::Pellow::Utils::FieldGeneration {

namespace {

constexpr glm::ivec2 SideSteps[4] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

bool InGrid(glm::ivec2 cell, glm::ivec2 size) {
    return cell.x >= 0 && cell.x < size.x && cell.y >= 0 && cell.y < size.y;
}

int IndexOf(glm::ivec2 cell, int width) {
    return cell.x + cell.y * width;
}

// Round half to even in the default rounding mode; std::round would send halves away from zero
// and move the start cell for some seeds.
int RoundToEven(float value) {
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

Engine::JobArray<SnowCellType> SlowGenerator::GenerateField(uint32_t hash,
                                                            const FieldGenerationConfig& config) {
    const int width = std::max(config.FieldWidth, 0);
    const int height = std::max(config.FieldHeight, 0);
    Engine::JobArray<SnowCellType> grid(width * height, Engine::Allocator::TempJob,
                                        Engine::ClearOption::ClearMemory, "SnowFieldGrid");

    if (height <= 4) {
        for (int i = 0; i < grid.Length(); ++i)
            grid[i] = SnowCellType::Floor;
        return grid;
    }
    // Walkers are clamped to the interior; without an interior column there is nowhere to walk.
    if (width < 3) return grid;

    SeededRandom generator = SeededRandom::FromHash(hash);
    Engine::JobList<Walker> walkers(std::clamp(config.WalkerParams.MaxWalkers, 1, 64),
                                    Engine::Allocator::TempJob, "FieldWalkers");

    const glm::ivec2 direction = RandomDirection(generator);
    const float u1 = generator.NextFloat();
    const float u2 = generator.NextFloat();
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The middle fifth of each axis, evaluated left to right in single precision.
    glm::ivec2 start{RoundToEven((u1 - 0.5f) * 0.2f * w + w * 0.5f),
                     RoundToEven((u2 - 0.5f) * 0.2f * h + h * 0.5f)};
    // From a width of 4 and a height of 5 the start is already inside; the clamp only keeps a
    // 3-wide field's start off its border.
    start = glm::clamp(start, glm::ivec2(1), glm::ivec2(width - 2, height - 2));

    walkers.Add(Walker{start, direction});
    FloorLoop(grid, walkers, config, generator);
    walkers.Dispose();
    return grid;
}

glm::ivec2 SlowGenerator::RandomDirection(SeededRandom& generator) {
    const int k = static_cast<int>(generator.NextFloat() * 3.99f);
    switch (k) {
        case 0:
            return {0, -1};
        case 1:
            return {0, 1};
        case 2:
            return {1, 0};
        default:
            return {-1, 0};
    }
}

int SlowGenerator::NumberOfFloors(const Engine::JobArray<SnowCellType>& grid) {
    int count = 0;
    for (int i = 0; i < grid.Length(); ++i)
        count += static_cast<int32_t>(grid[i]) & 1;
    return count;
}

void SlowGenerator::FloorLoop(Engine::JobArray<SnowCellType>& grid, Engine::JobList<Walker>& walkers,
                              const FieldGenerationConfig& config, SeededRandom& generator) {
    const int width = config.FieldWidth;
    const int height = config.FieldHeight;
    const WalkerParams& params = config.WalkerParams;
    const float cellCount = static_cast<float>(width * height);
    const glm::ivec2 lowest(1);
    const glm::ivec2 highest(width - 2, height - 2);

    for (int pass = 0;;) {
        for (int i = 0; i < walkers.Length(); ++i)
            grid[IndexOf(walkers[i].Position, width)] = SnowCellType::Floor;

        // A float is drawn for every walker visited, at most one dies, and the last one never does.
        const int aliveBefore = walkers.Length();
        for (int i = 0; i < aliveBefore; ++i) {
            if (generator.NextFloat() < params.DieChance && walkers.Length() >= 2) {
                walkers.RemoveAtSwapBack(i);
                break;
            }
        }

        for (int i = 0; i < walkers.Length(); ++i) {
            if (generator.NextFloat() < params.ChangeDirectionChance)
                walkers[i].Direction = RandomDirection(generator);
        }

        // The draw happens even at the limit, and walkers born in this step are not offered a spawn.
        const int parents = walkers.Length();
        for (int i = 0; i < parents; ++i) {
            if (generator.NextFloat() < params.SpawnChance && walkers.Length() < params.MaxWalkers) {
                const glm::ivec2 position = walkers[i].Position;  // Add may move the storage
                walkers.Add(Walker{position, RandomDirection(generator)});
            }
        }

        // Clamping keeps floor off the outermost ring; the cells reached by the last move stay unmarked.
        for (int i = 0; i < walkers.Length(); ++i) {
            Walker& walker = walkers[i];
            walker.Position = glm::clamp(walker.Position + walker.Direction, lowest, highest);
        }

        if (static_cast<float>(NumberOfFloors(grid)) / cellCount > config.FillAmount) break;
        if (++pass >= config.Iterations) break;
    }

    CreateWalls(grid, {width, height});
}

void SlowGenerator::CreateWalls(Engine::JobArray<SnowCellType>& grid, glm::ivec2 size) {
    for (int x = 0; x < size.x - 1; ++x) {
        for (int y = 0; y < size.y - 1; ++y) {
            if (grid[IndexOf({x, y}, size.x)] != SnowCellType::Floor) continue;
            for (const glm::ivec2 step : SideSteps) {
                const glm::ivec2 neighbour = glm::ivec2(x, y) + step;
                // Generated floor never touches the border; the check guards hand-made grids.
                if (!InGrid(neighbour, size)) continue;
                SnowCellType& cell = grid[IndexOf(neighbour, size.x)];
                if (cell == SnowCellType::Empty) cell = SnowCellType::Wall;
            }
        }
    }
    RemoveSingleWalls(grid, size);
}

void SlowGenerator::RemoveSingleWalls(Engine::JobArray<SnowCellType>& grid, glm::ivec2 size) {
    for (int x = 0; x < size.x - 1; ++x) {
        for (int y = 0; y < size.y - 1; ++y) {
            SnowCellType& cell = grid[IndexOf({x, y}, size.x)];
            if (cell != SnowCellType::Wall) continue;
            bool boxedIn = true;
            for (const glm::ivec2 step : SideSteps) {
                const glm::ivec2 neighbour = glm::ivec2(x, y) + step;
                if (InGrid(neighbour, size) && grid[IndexOf(neighbour, size.x)] != SnowCellType::Floor) {
                    boxedIn = false;
                    break;
                }
            }
            if (boxedIn) cell = SnowCellType::Floor;
        }
    }
}

}  // namespace Tessel::Pellow::Utils::FieldGeneration
