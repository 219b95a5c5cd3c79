#include "game/utils/FieldGeneration/SlowGenerator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/jobs/Memory.h"

namespace Tessel::Pellow::Utils::FieldGeneration {
namespace {

using Grid = Engine::JobArray<SnowCellType>;

// Rows from y = 0 down: '.' empty, '#' floor, 'W' wall.
std::vector<std::string> Rows(const Grid& grid, int width, int height) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            row += ".#W"[static_cast<int>(grid[x + y * width])];
        rows.push_back(row);
    }
    return rows;
}

Grid FromRows(const std::vector<std::string>& rows) {
    const int width = static_cast<int>(rows[0].size());
    Grid grid(width * static_cast<int>(rows.size()), Engine::Allocator::TempJob);
    for (size_t y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < width; ++x) {
            const char c = rows[y][x];
            grid[x + static_cast<int>(y) * width] = c == '#'   ? SnowCellType::Floor
                                                    : c == 'W' ? SnowCellType::Wall
                                                               : SnowCellType::Empty;
        }
    }
    return grid;
}

FieldGenerationConfig Config(int width, int height, float fill, int iterations, int maxWalkers, float spawn,
                             float turn, float die) {
    FieldGenerationConfig config;
    config.FieldWidth = width;
    config.FieldHeight = height;
    config.FillAmount = fill;
    config.Iterations = iterations;
    config.WalkerParams = {maxWalkers, spawn, turn, die};
    return config;
}

const FieldGenerationConfig TenByTen = Config(10, 10, 0.45f, 500, 4, 0.15f, 0.35f, 0.1f);

// Number of draws that turned `from` into `to`, or -1 if not within `limit`.
int DrawsBetween(SeededRandom from, SeededRandom to, int limit = 1000) {
    for (int n = 0; n <= limit; ++n, from.NextState())
        if (from.State == to.State) return n;
    return -1;
}

TEST(SlowGenerator, RandomDirectionMapsTheScaledDrawToFourSteps) {
    struct Case {
        uint32_t State;  // the draw is (State >> 9) / 2^23
        glm::ivec2 Expected;
    };
    const Case cases[] = {
        {0x00000000u, {0, -1}}, {0x40000000u, {0, -1}},  // 0.25 * 3.99 = 0.9975 still truncates to 0
        {0x50000000u, {0, 1}},  {0x80000000u, {0, 1}},   // 0.5 * 3.99 = 1.995
        {0xC0000000u, {1, 0}},                           // 0.75 * 3.99 = 2.9925
        {0xC0800000u, {-1, 0}}, {0xFFFFFFFFu, {-1, 0}},  // the largest draw stays below 4
    };
    for (const Case& c : cases) {
        SeededRandom generator{c.State};
        EXPECT_EQ(SlowGenerator::RandomDirection(generator), c.Expected) << std::hex << c.State;
        SeededRandom onceAdvanced{c.State};
        onceAdvanced.NextState();
        EXPECT_EQ(generator.State, onceAdvanced.State) << "one draw per direction";
    }
}

TEST(SlowGenerator, SameSeedGivesByteIdenticalGridsAndFreesItsWalkers) {
    const int liveBefore = Engine::Memory::LiveAllocations(Engine::Allocator::TempJob);
    for (uint32_t seed : {0u, 1u, 99u, 123456789u}) {
        Grid first = SlowGenerator::GenerateField(seed, TenByTen);
        Grid second = SlowGenerator::GenerateField(seed, TenByTen);
        ASSERT_EQ(first.Length(), 100);
        ASSERT_EQ(second.Length(), 100);
        EXPECT_EQ(std::memcmp(first.GetUnsafePtr(), second.GetUnsafePtr(), 100 * sizeof(SnowCellType)), 0)
            << "seed " << seed;
        first.Dispose();
        second.Dispose();
    }
    EXPECT_EQ(Engine::Memory::LiveAllocations(Engine::Allocator::TempJob), liveBefore);
}

// Checked-in layouts: any drift in the draw order, the arithmetic or the wall passes changes them.
// The 12 x 8 field catches a swap of x and y.
TEST(SlowGenerator, GoldenGrids) {
    struct Case {
        uint32_t Seed;
        FieldGenerationConfig Config;
        std::vector<std::string> Expected;
    };
    const Case cases[] = {
        {12345u,
         TenByTen,
         {".WWWWWWWW.", "W########W", "W####WWW#W", "W########W", ".WWW#####W", "....W####W", "....W####W",
          ".WWW#####W", "W########W", ".WWWWWWWW."}},
        {0u,
         TenByTen,
         {"..WWWWWWW.", ".W#######W", ".W#WW#WWW.", ".W#WW#WW#W", "W##WW##W#W", "W######W#W", "W######W#W",
          "W########W", "W########W", ".WWWWWWWW."}},
        {7u,
         Config(12, 8, 0.4f, 300, 3, 0.2f, 0.3f, 0.05f),
         {".WWWW.......", "W####WWWWWW.", "W####W#####W", "W#WW#WWWW##W", "W######WW##W", "W#WW#WWW###W",
          "W##########W", ".WWWWWWWWWW."}},
    };
    for (const Case& c : cases) {
        Grid grid = SlowGenerator::GenerateField(c.Seed, c.Config);
        EXPECT_EQ(Rows(grid, c.Config.FieldWidth, c.Config.FieldHeight), c.Expected) << "seed " << c.Seed;
        grid.Dispose();
    }
}

TEST(SlowGenerator, ZeroStateSendsEveryWalkerDownFromTheStart) {
    // Every draw is 0: the start is round(0.4 * size) on both axes, every walker heads (0, -1)
    // and is held at y = 1, so the floor is the column between the start and row 1.
    struct Case {
        int Width, Height, StartX, StartY;
    };
    for (const Case c : {Case{10, 10, 4, 4}, Case{9, 13, 4, 5}, Case{7, 7, 3, 3}}) {
        Grid grid = SlowGenerator::GenerateField(4294967295u,
                                                 Config(c.Width, c.Height, 0.9f, 50, 4, 0.3f, 0.3f, 0.3f));
        for (int y = 0; y < c.Height; ++y) {
            for (int x = 0; x < c.Width; ++x) {
                const bool floor = x == c.StartX && y >= 1 && y <= c.StartY;
                EXPECT_EQ(grid[x + y * c.Width] == SnowCellType::Floor, floor) << x << "," << y;
            }
        }
        grid.Dispose();
    }
}

TEST(SlowGenerator, LowFieldsAreAllFloorAndEmptySizesGiveEmptyGrids) {
    struct Case {
        int Width, Height, Length;
    };
    for (const Case c : {Case{3, 3, 9}, Case{4, 4, 16}, Case{12, 4, 48}, Case{1, 2, 2}, Case{0, 4, 0},
                         Case{-3, 10, 0}, Case{10, -1, 0}}) {
        // Chances that would leave marks if anything were drawn.
        Grid grid = SlowGenerator::GenerateField(5u, Config(c.Width, c.Height, 0.0f, 0, 1, 1.0f, 1.0f, 1.0f));
        ASSERT_EQ(grid.Length(), c.Length) << c.Width << "x" << c.Height;
        for (int i = 0; i < grid.Length(); ++i)
            EXPECT_EQ(grid[i], SnowCellType::Floor);
        grid.Dispose();
    }
}

TEST(SlowGenerator, FieldsTooNarrowForAnInteriorStayEmpty) {
    Grid grid = SlowGenerator::GenerateField(5u, Config(2, 9, 0.5f, 100, 3, 0.2f, 0.2f, 0.1f));
    ASSERT_EQ(grid.Length(), 18);
    for (int i = 0; i < grid.Length(); ++i)
        EXPECT_EQ(grid[i], SnowCellType::Empty);
    grid.Dispose();
}

TEST(SlowGenerator, SinglePassMarksOnlyTheStartCellAndWallsItIn) {
    struct Case {
        const char* Name;
        FieldGenerationConfig Config;
    };
    const Case cases[] = {
        {"Iterations 0", Config(10, 10, 1.0f, 0, 4, 0.5f, 0.5f, 0.1f)},
        {"Iterations 1", Config(10, 10, 1.0f, 1, 4, 0.5f, 0.5f, 0.1f)},
        {"FillAmount 0", Config(10, 10, 0.0f, 500, 4, 0.5f, 0.5f, 0.1f)},
    };
    for (uint32_t seed : {0u, 3u, 77u, 40000u}) {
        for (const Case& c : cases) {
            Grid grid = SlowGenerator::GenerateField(seed, c.Config);
            int floors = 0, walls = 0, floorIndex = -1;
            for (int i = 0; i < grid.Length(); ++i) {
                if (grid[i] == SnowCellType::Floor) ++floors, floorIndex = i;
                if (grid[i] == SnowCellType::Wall) ++walls;
            }
            ASSERT_EQ(floors, 1) << c.Name << " seed " << seed;
            EXPECT_EQ(walls, 4) << c.Name << " seed " << seed;
            const int x = floorIndex % 10, y = floorIndex / 10;
            // The start lies in the middle fifth of each axis: round of [4, 6).
            EXPECT_TRUE(x >= 4 && x <= 6 && y >= 4 && y <= 6) << c.Name << " seed " << seed;
            for (int d : {-10, 10, -1, 1})
                EXPECT_EQ(grid[floorIndex + d], SnowCellType::Wall) << c.Name;
            grid.Dispose();
        }
    }
}

TEST(SlowGenerator, StartCellRoundsExactHalvesToEven) {
    // Seeds whose start coordinate on a 9-wide axis comes out at exactly 4.5: it must round to 4,
    // where rounding halves away from zero would give 5.
    struct Case {
        uint32_t Seed;
        glm::ivec2 Start;  // unrounded: (4.5, 4.52) and (4.46, 4.5)
    };
    for (const Case c : {Case{1296418u, {4, 5}}, Case{826679u, {4, 4}}}) {
        Grid grid = SlowGenerator::GenerateField(c.Seed, Config(9, 9, 1.0f, 1, 4, 0.5f, 0.5f, 0.1f));
        EXPECT_EQ(grid[c.Start.x + c.Start.y * 9], SnowCellType::Floor) << "seed " << c.Seed;
        EXPECT_EQ(SlowGenerator::NumberOfFloors(grid), 1);
        grid.Dispose();
    }
}

// Properties every generated field must have, over many seeds and shapes: floor stays off the
// border, is one orthogonally connected area, and is fenced: no empty cell touches floor, and
// every wall touches floor.
TEST(SlowGenerator, FieldsAreFencedConnectedAndOffTheBorder) {
    const FieldGenerationConfig configs[] = {
        TenByTen,
        Config(7, 7, 0.4f, 200, 4, 0.1f, 0.3f, 0.05f),  // the largest field of level building
        Config(3, 9, 0.5f, 100, 3, 0.3f, 0.3f, 0.1f),   // start rounds onto the border without the clamp
        Config(12, 8, 0.4f, 300, 3, 0.2f, 0.3f, 0.05f),
        Config(21, 15, 0.6f, 2000, 8, 0.1f, 0.5f, 0.02f),
        Config(5, 5, 1.0f, 300, 2, 0.5f, 0.5f, 0.5f),  // runs every pass
    };
    const glm::ivec2 steps[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    for (const FieldGenerationConfig& config : configs) {
        const int w = config.FieldWidth, h = config.FieldHeight;
        for (uint32_t seed = 0; seed < 150; ++seed) {
            const uint32_t hash = seed == 149 ? 4294967295u : seed * 2654435761u;
            Grid grid = SlowGenerator::GenerateField(hash, config);
            auto at = [&](int x, int y) {
                return x < 0 || y < 0 || x >= w || y >= h ? SnowCellType::Empty : grid[x + y * w];
            };
            int floors = 0, firstFloor = -1;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const SnowCellType cell = at(x, y);
                    int floorNeighbours = 0, emptyNeighbours = 0;
                    for (glm::ivec2 s : steps) {
                        floorNeighbours += at(x + s.x, y + s.y) == SnowCellType::Floor;
                        emptyNeighbours += x + s.x >= 0 && y + s.y >= 0 && x + s.x < w && y + s.y < h &&
                                           at(x + s.x, y + s.y) == SnowCellType::Empty;
                    }
                    if (cell == SnowCellType::Floor) {
                        ++floors;
                        if (firstFloor < 0) firstFloor = x + y * w;
                        ASSERT_TRUE(x > 0 && y > 0 && x < w - 1 && y < h - 1)
                            << w << "x" << h << " seed " << hash << " floor on the border at " << x << ","
                            << y;
                        ASSERT_EQ(emptyNeighbours, 0)
                            << w << "x" << h << " seed " << hash << " at " << x << "," << y;
                    }
                    if (cell == SnowCellType::Wall) {
                        ASSERT_GT(floorNeighbours, 0)
                            << w << "x" << h << " seed " << hash << " at " << x << "," << y;
                    }
                }
            }
            ASSERT_GT(floors, 0);
            // Flood the floor from one cell; it must reach all of it.
            std::vector<int> stack{firstFloor};
            std::vector<bool> seen(w * h, false);
            seen[firstFloor] = true;
            int reached = 0;
            while (!stack.empty()) {
                const int i = stack.back();
                stack.pop_back();
                ++reached;
                for (glm::ivec2 s : steps) {
                    const int x = i % w + s.x, y = i / w + s.y;
                    if (at(x, y) == SnowCellType::Floor && !seen[x + y * w]) {
                        seen[x + y * w] = true;
                        stack.push_back(x + y * w);
                    }
                }
            }
            EXPECT_EQ(reached, floors) << w << "x" << h << " seed " << hash;
            grid.Dispose();
        }
    }
}

// The loop on a hand-made walker list: walkers at distinct cells heading distinct ways, no turns,
// and a fill amount that is never exceeded, so only the pass limit stops it.
class FloorLoopFixture : public ::testing::Test {
protected:
    void TearDown() override {
        _grid.Dispose();
        _walkers.Dispose();
    }

    void AddWalker(glm::ivec2 position, glm::ivec2 direction) { _walkers.Add({position, direction}); }

    // Runs the loop and returns how many draws it took.
    int Run(const FieldGenerationConfig& config) {
        const SeededRandom before = _generator;
        SlowGenerator::FloorLoop(_grid, _walkers, config, _generator);
        return DrawsBetween(before, _generator);
    }

    Grid _grid{100, Engine::Allocator::TempJob};
    Engine::JobList<SlowGenerator::Walker> _walkers{4, Engine::Allocator::TempJob};
    SeededRandom _generator = SeededRandom::FromHash(2024u);
};

TEST_F(FloorLoopFixture, DieChanceOneRemovesOneWalkerPerPassAndKeepsTheLast) {
    struct Case {
        int Iterations, Walkers, Draws;
    };
    // Pass 1 with three walkers: one die draw (it hits at once), then two turn and two spawn
    // draws. Later passes with two: 1 + 1 + 1; with one: the die draw misses nothing, 1 + 1 + 1.
    for (const Case c : {Case{1, 2, 5}, Case{2, 1, 8}, Case{4, 1, 14}}) {
        _walkers.Clear();
        AddWalker({2, 5}, {0, 1});
        AddWalker({5, 5}, {1, 0});
        AddWalker({7, 3}, {0, -1});
        EXPECT_EQ(Run(Config(10, 10, 1.0f, c.Iterations, 4, 0.0f, 0.0f, 1.0f)), c.Draws) << c.Iterations;
        EXPECT_EQ(_walkers.Length(), c.Walkers) << c.Iterations;
    }
    // After one pass the last walker took the first one's slot; both moved one step.
    _walkers.Clear();
    AddWalker({2, 5}, {0, 1});
    AddWalker({5, 5}, {1, 0});
    AddWalker({7, 3}, {0, -1});
    Run(Config(10, 10, 1.0f, 1, 4, 0.0f, 0.0f, 1.0f));
    ASSERT_EQ(_walkers.Length(), 2);
    EXPECT_EQ(_walkers[0].Position, glm::ivec2(7, 2));
    EXPECT_EQ(_walkers[1].Position, glm::ivec2(6, 5));
}

TEST_F(FloorLoopFixture, SpawnDrawsForEveryParentEvenAtTheLimit) {
    struct Case {
        int MaxWalkers, StartWalkers, Walkers, Draws;
    };
    // Draws: one die, one turn and one spawn per walker, plus a direction per spawned walker.
    // Walkers born in the pass are not parents, so two walkers never become more than four.
    const Case cases[] = {
        {1, 1, 1, 3},
        {2, 1, 2, 4},
        {3, 2, 3, 7},
        {8, 2, 4, 8},
    };
    for (const Case& c : cases) {
        _walkers.Clear();
        AddWalker({4, 4}, {0, 1});
        if (c.StartWalkers > 1) AddWalker({6, 6}, {-1, 0});
        EXPECT_EQ(Run(Config(10, 10, 1.0f, 1, c.MaxWalkers, 1.0f, 0.0f, 0.0f)), c.Draws) << c.MaxWalkers;
        EXPECT_EQ(_walkers.Length(), c.Walkers) << c.MaxWalkers;
    }
}

TEST_F(FloorLoopFixture, WalkersAreClampedOffTheBorderAndTheirLastCellIsNotMarked) {
    AddWalker({1, 1}, {-1, 0});  // held at x = 1
    AddWalker({8, 8}, {0, 1});   // held at y = 8
    AddWalker({4, 4}, {1, 0});   // free: (4, 4), (5, 4), then (6, 4) unmarked
    Run(Config(10, 10, 1.0f, 2, 3, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(_walkers[0].Position, glm::ivec2(1, 1));
    EXPECT_EQ(_walkers[1].Position, glm::ivec2(8, 8));
    EXPECT_EQ(_walkers[2].Position, glm::ivec2(6, 4));
    EXPECT_EQ(SlowGenerator::NumberOfFloors(_grid), 4);
    EXPECT_EQ(_grid[5 + 4 * 10], SnowCellType::Floor);
    EXPECT_EQ(_grid[6 + 4 * 10], SnowCellType::Wall);
}

TEST(SlowGenerator, CreateWallsWallsOrthogonalEmptyNeighboursOfScannedFloor) {
    // The floor in the last column is not scanned; the corner floor is, and its out-of-grid
    // neighbours are skipped; diagonals stay empty.
    Grid grid = FromRows({
        "#....",
        ".....",
        "..#.#",
        ".....",
        ".....",
    });
    SlowGenerator::CreateWalls(grid, {5, 5});
    EXPECT_EQ(Rows(grid, 5, 5), (std::vector<std::string>{
                                    "#W...",
                                    "W.W..",
                                    ".W#W#",
                                    "..W..",
                                    ".....",
                                }));
    grid.Dispose();
}

TEST(SlowGenerator, RemoveSingleWallsClearsBoxedInWallsExceptInTheLastColumnAndRow) {
    Grid grid = FromRows({
        "W####",  // corner: its two in-grid neighbours are floor
        "#W##W",  // interior boxed in; last column boxed in but never tested
        "#####",
        "##W.#",  // touches an empty cell
        "#W###",  // last row, boxed in but never tested
    });
    SlowGenerator::RemoveSingleWalls(grid, {5, 5});
    EXPECT_EQ(Rows(grid, 5, 5), (std::vector<std::string>{
                                    "#####",
                                    "####W",
                                    "#####",
                                    "##W.#",
                                    "#W###",
                                }));
    grid.Dispose();
}

}  // namespace
}  // namespace Tessel::Pellow::Utils::FieldGeneration
