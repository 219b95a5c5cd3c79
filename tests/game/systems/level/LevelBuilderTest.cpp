/*
 * Builds snow fields for fixed island ids and seeds and compares the battle and view state they
 * leave with values worked out from the field itself. Build seeds the generators, runs the builder
 * and reads a BuiltField back from the snow grids; the tests that place a whole level check
 * widths, walls and loot against it. ClearLevel then empties both states before the same
 * LoadedLevel is built again. The last test needs no level and hands small hand-made cell grids to
 * the selection helpers.
 */
#include "game/systems/level/LevelBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "engine/base/Random.h"
#include "engine/base/StaticResets.h"
#include "engine/jobs/Memory.h"
#include "engine/scene/GameObject.h"
#include "game/events/CompleteJobAtFrameStartEvent.h"
#include "game/systems/level/LifeCycleSystem.h"
#include "game/utils/FieldGeneration/SnowCellType.h"
#include "tests/game/systems/level/LoadedLevel.h"

namespace Tessel::Pellow::Systems {
namespace {

using Testing::Drain;
using Testing::LoadedLevel;
using Utils::FieldGeneration::SnowCellType;

// What a built field looks like from its patches: which cells hold one, where the entrance and the end are.
struct BuiltField {
    // Cells a side of the square field. Row divides by it, so a BuiltField can be queried only
    // after Build has filled it in.
    int Width = 0;
    glm::vec3 Offset{0.0f};
    std::vector<bool> Patch;
    // Here and in End, -1 means no cell was found; check for it before using the value as an
    // index.
    int Entrance = -1;
    int End = -1;

    int Row(int cell) const { return cell / Width; }
    // Cells are stored row by row, so the first filled one met from cell 0 lies in the lowest
    // filled row. An empty field gives -1.
    int LowestRow() const {
        for (int cell = 0; cell < Width * Width; ++cell)
            if (Patch[static_cast<size_t>(cell)]) return Row(cell);
        return -1;
    }
    int TopRow() const {
        for (int cell = Width * Width - 1; cell >= 0; --cell)
            if (Patch[static_cast<size_t>(cell)]) return Row(cell);
        return -1;
    }
    // The cell whose centre lies nearest to a ground point shifted back by `shift` (a quarter patch
    // for loot points).
    int CellOf(const SnowMeltingSetup& setup, float x, float z, float shift = 0.0f) const {
        const float w = static_cast<float>(Width);
        // Inverts the cell layout: column 0 is centred at Offset.x - Size.x * Width / 2 and each
        // further column lies one patch on. With Width 4, Size.x 2 and Offset.x 0, x = 0.5 gives
        // (0.5 + 4) / 2 = 2.25, so column 2.
        const int col =
            static_cast<int>(std::lround((x - shift - Offset.x + setup.Size.x * w * 0.5f) / setup.Size.x));
        const int row =
            static_cast<int>(std::lround((z - shift - Offset.z + setup.Size.y * w * 0.5f) / setup.Size.y));
        // Column and row are checked before flattening, because a bad column would otherwise land
        // on a neighbouring row: column -1 of row 1 in a field of 4 would become cell 3.
        if (col < 0 || row < 0 || col >= Width || row >= Width) return -1;
        return col + row * Width;
    }
};

// Both generators are seeded before the builder runs, so that a failing level and seed pair can be
// built again. The level must be empty at this point; ClearLevel brings it back to that after an
// earlier build.
BuiltField Build(LoadedLevel& level, int islandId, uint32_t seed) {
    Engine::Random::InitState(seed);
    Engine::SeedGuids(seed);
    level.Battle().IslandId = islandId;
    const glm::vec3 end = LevelBuilder::BuildSnowField(*level.State);

    BuiltField field;
    field.Width = level.Battle().Field.Size.x;
    field.Offset = level.Battle().Field.FieldPosition;
    // A cell without snow has a null grid, so the flags follow from the pointers alone.
    for (const auto& grid : level.Battle().SnowGrid)
        field.Patch.push_back(grid != nullptr);
    // The builder returns the end as a ground position; CellOf turns it into an index, or -1 when
    // the point lies outside the field.
    field.End = field.CellOf(level.Setup(), end.x, end.z);
    for (int cell = 0; cell < field.Width * field.Width; ++cell) {
        const SnowGrid* grid = level.Battle().SnowGrid[static_cast<size_t>(cell)].get();
        if (grid == nullptr) continue;
        const glm::vec3 p = grid->Filter->GetTransform().Position();
        // The builder does not hand back the entrance, so it is recognised by the position of its
        // patch, with a small tolerance for float error. If no patch sits there, Entrance stays
        // -1.
        if (std::abs(p.x - LevelBuilder::EntranceCentre.x) < 1e-3f &&
            std::abs(p.z - LevelBuilder::EntranceCentre.z) < 1e-3f)
            field.Entrance = cell;
    }
    return field;
}

// Queued jobs are completed first, because they may still be working on the data that the two
// clears give up.
void ClearLevel(LoadedLevel& level) {
    FinalizeJobAtNewFrameSystem::CompleteQueuedJobs();
    LifeCycleSystem::ClearBattleState(level.Battle());
    LifeCycleSystem::ClearViewState(level.View());
}

TEST(LevelBuilder, FieldGrowsWithTheLevelAndRunsFromEntranceToEnd) {
    LoadedLevel level;
    ASSERT_NE(level.State, nullptr);
    // A raised cap (the benchmarks' stress field) lets later levels grow past the game's 7 x 7.
    const struct {
        // The expected width is IslandId + 3, limited by Cap: level 4 gives 7, level 9 gives 12
        // under a cap of 15 but 7 under the game's own, and level 4 under a cap of 4 gives 4.
        int IslandId, Width;
        // True demands a patch in each cell. False leaves the number of patches open; it does not
        // demand a gap.
        bool AllFloor;
        int Cap = LevelBuilder::MaxFieldWidth;
    } cases[] = {{0, 3, true},      {1, 4, true},    {2, 5, false},       {4, 7, false},
                 {9, 7, false},     {12, 7, false},  {12, 15, false, 15}, {9, 12, false, 15},
                 {2, 5, false, 15}, {4, 4, false, 4}};
    for (const auto& c : cases) {
        // The cap is static state that outlives a build, so each case sets its own, including
        // those that use the default.
        LevelBuilder::SetFieldWidthCap(c.Cap);
        for (uint32_t seed : {1u, 7u, 1234u}) {
            SCOPED_TRACE(testing::Message()
                         << "level " << c.IslandId << " cap " << c.Cap << " seed " << seed);
            const BuiltField field = Build(level, c.IslandId, seed);
            BattleState& battle = level.Battle();

            ASSERT_EQ(field.Width, c.Width);
            EXPECT_EQ(battle.Field.Size, glm::ivec2(c.Width));
            EXPECT_EQ(battle.Field.CellSize, level.Setup().Size.y);
            const int patches = static_cast<int>(std::count(field.Patch.begin(), field.Patch.end(), true));
            if (c.AllFloor) {
                EXPECT_EQ(patches, c.Width * c.Width);
            }
            // A fresh field lists each of its patches as touched, so the two counts have to agree.
            EXPECT_EQ(battle.TouchedSnowGrids.Length(), patches);

            // The entrance patch is centred at the bridge's end, in the lowest row that holds snow.
            ASSERT_GE(field.Entrance, 0);
            EXPECT_EQ(field.Row(field.Entrance), field.LowestRow());
            ASSERT_GE(field.End, 0);
            ASSERT_TRUE(field.Patch[static_cast<size_t>(field.End)]);
            // The end may lie in the top filled row or the one below it: with a top row of 6, rows
            // 5 and 6 pass. The lower limit of 0 covers a field whose only filled row is row 0.
            EXPECT_GE(field.Row(field.End), std::max(field.TopRow() - 1, 0));
            if (c.Width == 3) {
                EXPECT_GE(field.Row(field.End), 1);
            }

            // The entrance opens as a ramp from bare ground; the end is a melted bowl.
            const SnowGrid& entrance = *battle.SnowGrid[static_cast<size_t>(field.Entrance)];
            EXPECT_EQ(entrance.SnowLevel[0], 0);
            const glm::ivec2 g = level.Setup().Grid;
            const SnowGrid& end = *battle.SnowGrid[static_cast<size_t>(field.End)];
            // This index is the middle sample of the patch, half the grid along x plus half the
            // rows; for a 10 x 10 grid it is 5 + 5 * 10 = 55. It only has to be lower than full
            // snow, as the exact depth of the bowl is not fixed here.
            EXPECT_LT(end.SnowLevel[g.x / 2 + g.y / 2 * g.x], SnowSimulationHelper::FullSnow);
            EXPECT_EQ(battle.BaseSnowLevels[0], 0);
            EXPECT_EQ(battle.BaseSnowLevels[1], SnowSimulationHelper::FullSnow);
            // The vectors are compared exactly, component by component, so a change in how the
            // builder computes this point can fail here through rounding alone.
            EXPECT_EQ(battle.CollisionInfo.GridStart,
                      glm::vec3(-0.45f, 0.0f, 43.5f - 0.49f * level.Setup().Size.y));
            ClearLevel(level);
        }
    }
    // A static reset brings the game's own cap back.
    Engine::StaticResets::ResetAll();
    EXPECT_EQ(LevelBuilder::FieldWidthCap(), LevelBuilder::MaxFieldWidth);
}

// Works out the wall positions from the patches alone and compares them with the batch that the
// builder filled, so a missing, doubled or misplaced wall shows up as a difference between the two
// collections.
TEST(LevelBuilder, WallsFenceEveryOutlineSideOnceButTheEntrance) {
    LoadedLevel level;
    ASSERT_NE(level.State, nullptr);
    const SnowMeltingSetup& setup = level.Setup();
    using Key = std::tuple<long, long, long>;
    // Positions are rounded to hundredths, which hides float noise and gives whole numbers that a
    // multiset can order: 1.2345 becomes 123.
    const auto key = [](glm::vec3 p) {
        return Key{std::lround(p.x * 100.0f), std::lround(p.y * 100.0f), std::lround(p.z * 100.0f)};
    };
    for (int islandId : {0, 3, 6}) {
        for (uint32_t seed : {3u, 99u}) {
            SCOPED_TRACE(testing::Message() << "level " << islandId << " seed " << seed);
            const BuiltField field = Build(level, islandId, seed);
            const int w = field.Width;
            // A multiset keeps duplicates, so two walls on the same side fail the comparison; a
            // plain set would merge them.
            std::multiset<Key> expected;
            // The order matters: index 2 is the side towards -z, which the entrance test below
            // refers to by number.
            const glm::ivec2 sides[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
            for (int cell = 0; cell < w * w; ++cell) {
                if (!field.Patch[static_cast<size_t>(cell)]) continue;
                const glm::vec3 centre =
                    LevelBuilder::CellCentre(setup, w, Field::Unflatten(cell, {w, w}), field.Offset);
                for (int i = 0; i < 4; ++i) {
                    const glm::ivec2 next = Field::Unflatten(cell, {w, w}) + sides[i];
                    // The bounds test has to come first, since flattening a coordinate outside the
                    // field could name an unrelated cell.
                    const bool open = LevelBuilder::InBounds(next, {w, w}) &&
                                      field.Patch[static_cast<size_t>(Field::Flatten(next, {w, w}))];
                    // No wall stands between two patches, nor on the -z side of the entrance
                    // patch, where the bridge arrives. A side facing an empty cell inside the
                    // field does get one.
                    if (open || (cell == field.Entrance && i == 2)) continue;
                    // A wall stands half a patch from the cell's centre and Height.y above it. The
                    // y of a side is a ground direction, so it goes into z.
                    const glm::vec3 half(sides[i].x * setup.Size.x * 0.5f, setup.Height.y,
                                         sides[i].y * setup.Size.y * 0.5f);
                    expected.insert(key(centre + half));
                }
            }
            std::multiset<Key> placed;
            const Engine::TransformBatch& walls = level.View().Walls;
            for (int i = 0; i < walls.Length(); ++i) {
                ASSERT_NE(walls[i], nullptr);
                EXPECT_TRUE(walls[i]->GetGameObject().ActiveSelf());
                placed.insert(key(walls[i]->Position()));
            }
            // On level 0, a full 3 x 3 field, the outline has 12 sides and the entrance leaves one
            // open, which makes 11 walls.
            EXPECT_EQ(placed, expected);
            EXPECT_EQ(level.View().WallRocks.Length(), 0);
            ClearLevel(level);
        }
    }
}

// Checks the loot in two stages. Key gems and loot points can be compared right after the build,
// but the gems of a heap get their final places only from jobs, so their positions are read after
// those jobs are completed.
TEST(LevelBuilder, GemsAreBuriedInFreeCellsAndHeapsArePlacedByTheirJobs) {
    LoadedLevel level;
    ASSERT_NE(level.State, nullptr);
    const SnowMeltingSetup& setup = level.Setup();
    const GemsGenerationParams& gems = level.Db->UIDb().GemsGeneration();
    for (int islandId : {0, 5}) {
        for (uint32_t seed : {5u, 77u}) {
            SCOPED_TRACE(testing::Message() << "level " << islandId << " seed " << seed);
            // Taken before the build as a baseline: once the heap jobs are done, the number of
            // live job allocations has to be back at this value.
            const int tempJobBlocks = Engine::Memory::LiveAllocations(Engine::Allocator::TempJob);
            level.Battle().KeyGemsCondition = LifeCycleSystem::KeyGemsPerLevel;
            const BuiltField field = Build(level, islandId, seed);
            BattleState& battle = level.Battle();
            LevelViewState& view = level.View();
            const int patches = static_cast<int>(std::count(field.Patch.begin(), field.Patch.end(), true));
            // Rejects CellOf's -1 before it is used as an index. The end cell is not free, while
            // the entrance cell counts as free.
            const auto inFreeCell = [&](int cell) {
                return cell >= 0 && field.Patch[static_cast<size_t>(cell)] && cell != field.End;
            };

            ASSERT_EQ(battle.KeyGemsLoot.Length(), 4);
            ASSERT_EQ(view.KeyGems.size(), 4u);
            for (int i = 0; i < 4; ++i) {
                const glm::vec3 point = battle.KeyGemsLoot[i];
                EXPECT_EQ(point.y, 0.0f);
                EXPECT_TRUE(inFreeCell(field.CellOf(setup, point.x, point.z)));
                ASSERT_TRUE(view.KeyGems[static_cast<size_t>(i)]);
                EXPECT_EQ(view.KeyGems[static_cast<size_t>(i)]->Position(), point);
                EXPECT_TRUE(view.KeyGems[static_cast<size_t>(i)]->GetGameObject().ActiveSelf());
            }

            // The heaps come first in the list, so the leading run with the heap radius gives
            // their number. A heap stored after a single gem would be counted as a single and fail
            // the radius check below.
            const int points = battle.PersistentLootPoints.Length();
            int heaps = 0;
            while (heaps < points &&
                   battle.PersistentLootPoints[heaps].UseRadiusSq == LevelBuilder::HeapUseRadiusSq)
                ++heaps;
            EXPECT_GE(heaps, 4);
            EXPECT_LE(heaps, 6);
            const int singles = points - heaps;
            // The end cell gets no single gems, and the other patches average from 4 to just under
            // 12 each. With the 9 patches of level 0 the total lies between 32 and 95.
            EXPECT_GE(singles, 4 * (patches - 1));
            EXPECT_LT(singles, 12 * (patches - 1));
            ASSERT_EQ(view.LootPointsHolder.size(), static_cast<size_t>(points));
            for (int i = 0; i < points; ++i) {
                // Center is a 2D ground position, so its y holds the world z. The same index i
                // finds the point's gems in LootPointsHolder.
                const LootPoint& point = battle.PersistentLootPoints[i];
                const bool heap = i < heaps;
                EXPECT_EQ(point.Currency, CurrencyType::Gems);
                EXPECT_EQ(point.Amount, point.Capacity);
                if (heap) {
                    EXPECT_GE(point.Amount, 15);
                    EXPECT_LE(point.Amount, 34);
                } else {
                    EXPECT_EQ(point.Amount, 1);
                    EXPECT_EQ(point.UseRadiusSq, LevelBuilder::SingleGemUseRadiusSq);
                }
                // Both kinds sit a quarter patch towards +x and +z from their cell's centre.
                EXPECT_TRUE(
                    inFreeCell(field.CellOf(setup, point.Center.x, point.Center.y, setup.Size.x * 0.25f)))
                    << "loot point " << i;
                EXPECT_EQ(view.LootPointsHolder[static_cast<size_t>(i)].Length(), point.Capacity);
            }

            // The heaps' jobs are queued for the next frame's start, chained as one handle; once it is
            // done, every heap gem lies in its ring and every packed curve is released.
            const auto queued = Drain<Events::CompleteJobAtFrameStartEvent>();
            // Draining took the event out of its channel, so the handle has to be completed here;
            // ClearLevel no longer finds it.
            ASSERT_EQ(queued.size(), 1u);
            queued[0].Job.Complete();
            EXPECT_EQ(Engine::Memory::LiveAllocations(Engine::Allocator::TempJob), tempJobBlocks);
            // The outermost distance allowed for a gem, with 0.05 of slack; the inner limit below
            // is half the smallest radius. Both are bounds around the ring and not its exact
            // edges.
            const float outer = gems.Radius.y + 1.5f * gems.RadiusDiff + 0.05f;
            for (int i = 0; i < heaps; ++i) {
                const glm::vec2 centre = battle.PersistentLootPoints[i].Center;
                const Engine::TransformBatch& batch = view.LootPointsHolder[static_cast<size_t>(i)];
                for (int g = 0; g < batch.Length(); ++g) {
                    const glm::vec3 p = batch[g]->Position();
                    const float d = glm::length(glm::vec2(p.x, p.z) - centre);
                    EXPECT_GT(d, gems.Radius.x * 0.5f);
                    EXPECT_LT(d, outer);
                }
            }
            ClearLevel(level);
        }
    }
}

// Calls the selection helpers directly on grids small enough to check by eye. Where a choice is
// random, many seeds are tried and the results compared with the permitted cells.
TEST(LevelBuilder, EntranceAndEndPickFromTheRightRows) {
    // Hand-made 4 x 4 grids, rows from y = 0 upward.
    const auto grid = [](std::vector<const char*> rows) {
        // The array is allocated as persistent, so each block below disposes of its own grid.
        Engine::JobArray<SnowCellType> cells(16, Engine::Allocator::Persistent);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                cells[x + y * 4] =
                    rows[static_cast<size_t>(y)][x] == '#' ? SnowCellType::Floor : SnowCellType::Empty;
        return cells;
    };
    const glm::ivec2 size(4, 4);
    {
        auto cells = grid({"....", ".##.", "....", "#..."});
        // The two helpers answer in different units. This one gives a row number, 1, while
        // FindGridTopHeight gives the index of the first cell in the top filled row: 3 * 4 = 12.
        EXPECT_EQ(LevelBuilder::FindNearestCell(cells, size), 1);
        EXPECT_EQ(LevelBuilder::FindGridTopHeight(cells, size), 12);
        for (uint32_t seed = 1; seed < 20; ++seed) {
            Engine::Random::InitState(seed);
            const int entrance = LevelBuilder::FindGridEntrance(cells, size);
            // Cells 5 and 6 are columns 1 and 2 of row 1, the lowest row that holds snow.
            EXPECT_TRUE(entrance == 5 || entrance == 6);
            const int end = LevelBuilder::SelectLevelEndPoint(cells, size, 12);
            EXPECT_TRUE(end == 12) << end;  // row 2 below the top row is empty
        }
        cells.Dispose();
    }
    {
        // Only row 0 holds snow: no top row is found and the end is chosen from row 0.
        auto cells = grid({".##.", "....", "....", "...."});
        EXPECT_EQ(LevelBuilder::FindGridTopHeight(cells, size), -1);
        std::set<int> ends;
        for (uint32_t seed = 1; seed < 30; ++seed) {
            Engine::Random::InitState(seed);
            ends.insert(LevelBuilder::SelectLevelEndPoint(cells, size, -1));
        }
        // Equality asks for more than membership: over the 29 seeds both floor cells must turn up,
        // so a helper that returned the same cell each time would fail.
        EXPECT_EQ(ends, (std::set<int>{1, 2}));
        cells.Dispose();
    }
    {
        auto cells = grid({"....", "....", "....", "...."});
        EXPECT_EQ(LevelBuilder::FindNearestCell(cells, size), -1);
        cells.Dispose();
    }
    // Both limits are tested on each side: 0 and 3 are inside, while -1 and 4 are outside, since
    // the size itself is exclusive.
    const struct {
        glm::ivec2 Coord;
        bool Inside;
    } bounds[] = {{{0, 0}, true}, {{3, 3}, true}, {{-1, 0}, false}, {{0, 4}, false}, {{4, 2}, false}};
    for (const auto& b : bounds)
        EXPECT_EQ(LevelBuilder::InBounds(b.Coord, size), b.Inside);
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
