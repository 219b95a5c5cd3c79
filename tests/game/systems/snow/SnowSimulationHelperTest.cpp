#include "game/systems/snow/SnowSimulationHelper.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/jobs/Memory.h"
#include "game/systems/snow/Field.h"
#include "game/systems/snow/FieldOffsetInfo.h"

namespace Tessel::Pellow::Systems {
namespace {

using H = SnowSimulationHelper;

TEST(SnowSimulationHelper, ConvertConstraintIdCoversPatchAndRing) {
    const glm::ivec2 grid{8, 8};
    const struct {
        glm::ivec2 Cell;
        int Id;
    } cases[] = {{{0, 0}, 0},  {{7, 7}, 63},  {{-1, -1}, 64}, {{0, -1}, 65}, {{8, -1}, 73}, {{8, 0}, 74},
                 {{8, 8}, 82}, {{-1, 0}, 83}, {{-1, 8}, 91},  {{0, 8}, 92},  {{7, 8}, 99}};
    for (const auto& c : cases)
        EXPECT_EQ(H::ConvertConstraintId(c.Cell, grid), c.Id) << c.Cell.x << "," << c.Cell.y;

    // Every cell of a non-square patch and its ring gets its own id, and the ring ids are exactly
    // the link slots.
    const glm::ivec2 wide{5, 3};
    std::vector<int> seen(256, 0);
    for (int y = -1; y <= wide.y; ++y)
        for (int x = -1; x <= wide.x; ++x)
            ++seen[H::ConvertConstraintId({x, y}, wide)];
    const int total = wide.x * wide.y + H::RingCellCount(wide);
    for (int id = 0; id < 256; ++id)
        EXPECT_EQ(seen[id], id < total ? 1 : 0) << "id " << id;
}

TEST(SnowSimulationHelper, FastFloorStepsDownBelowZero) {
    const std::pair<float, int> cases[] = {{2.7f, 2}, {-0.3f, -1}, {-2.0f, -3}, {0.0f, 0}, {3.0f, 3}};
    for (auto [value, expected] : cases)
        EXPECT_EQ(H::FastFloor(value), expected) << value;
}

TEST(SnowSimulationHelper, InverseDistanceWeightOnACornerTakesNearlyAll) {
    const std::array<glm::vec3, 4> corners = {glm::vec3(2, 0, 3), glm::vec3(2, 0, 4), glm::vec3(3, 0, 4),
                                              glm::vec3(3, 0, 3)};
    const glm::vec4 w = H::CalculateInverseDistanceWeight(corners[0], corners);
    const float total = 100000.0f + 1.0f + 0.5f + 1.0f;
    EXPECT_FLOAT_EQ(w.x, 100000.0f / total);
    EXPECT_FLOAT_EQ(w.y, 1.0f / total);
    EXPECT_FLOAT_EQ(w.z, 0.5f / total);
    EXPECT_FLOAT_EQ(w.w, 1.0f / total);

    const glm::vec4 centre = H::CalculateInverseDistanceWeight(glm::vec3(2.5f, 0, 3.5f), corners);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(centre[k], 0.25f);
}

TEST(SnowSimulationHelper, VertexWeightsNameTheFourCellsAroundEachVertex) {
    // A 4 x 4 patch 4 units wide: snow cells are one unit, so grid coordinates are x + 1.5.
    const glm::ivec2 grid{4, 4};
    auto vertices = Engine::JobArray<SnowVertex>(3, Engine::Allocator::TempJob);
    vertices[0].Position = {-2.0f, 0.0f, -2.0f};  // patch corner: between the ring and cell (0, 0)
    vertices[1].Position = {0.0f, 0.0f, 0.0f};    // centre: among cells (1..2, 1..2)
    vertices[2].Position = {0.5f, 0.0f, 1.5f};    // on grid point (2, 3): corners 1 and 2 are in the top ring
    auto weights = H::BuildVertexWeights(vertices, grid, {4.0f, 4.0f});
    ASSERT_EQ(weights.Length(), 3);

    const struct {
        uint8_t Ids[4];
        uint8_t Weights[4];
    } expected[] = {
        {{16, 27, 0, 17}, {63, 63, 63, 63}},
        {{5, 9, 10, 6}, {63, 63, 63, 63}},
        // 100000 / 100002.5 of 255 truncates to 254; the others vanish.
        {{14, 34, 35, 15}, {254, 0, 0, 0}},
    };
    for (int i = 0; i < 3; ++i) {
        const SnowVertexWeights& w = weights[i];
        const uint8_t ids[4] = {w.Constraint0, w.Constraint1, w.Constraint2, w.Constraint3};
        const uint8_t bytes[4] = {w.Weight0, w.Weight1, w.Weight2, w.Weight3};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(ids[k], expected[i].Ids[k]) << "vertex " << i << " corner " << k;
            EXPECT_EQ(bytes[k], expected[i].Weights[k]) << "vertex " << i << " corner " << k;
        }
    }
    weights.Dispose();
    vertices.Dispose();
}

TEST(SnowSimulationHelper, VertexWeightsStayInsideTheRingForSmallCells) {
    // Half-unit cells put the patch edge on grid coordinate -1.0, which floors to -2: the corner
    // must still be a ring cell, or the vertex job would read past the links.
    const glm::ivec2 grid{8, 8};
    auto vertices = Engine::JobArray<SnowVertex>(2, Engine::Allocator::TempJob);
    vertices[0].Position = {-2.0f, 0.0f, -2.0f};
    vertices[1].Position = {2.0f, 0.0f, 2.0f};
    auto weights = H::BuildVertexWeights(vertices, grid, {4.0f, 4.0f});
    const int limit = grid.x * grid.y + H::RingCellCount(grid);
    for (int i = 0; i < 2; ++i) {
        const SnowVertexWeights& w = weights[i];
        for (uint8_t id : {w.Constraint0, w.Constraint1, w.Constraint2, w.Constraint3})
            EXPECT_LT(id, limit);
    }
    EXPECT_EQ(weights[0].Constraint0, H::ConvertConstraintId({-1, -1}, grid));
    weights.Dispose();
    vertices.Dispose();
}

TEST(SnowSimulationHelper, DefaultTablesAreFullSnow) {
    auto constraints = H::BuildDefaultConstraints({3, 2});
    auto levels = H::BuildDefaultSnowLevel({3, 2});
    ASSERT_EQ(constraints.Length(), 6);
    ASSERT_EQ(levels.Length(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(constraints[i].Temperature, 65535);
        EXPECT_EQ(constraints[i].Snowlevel, 65535);
        EXPECT_EQ(levels[i], 65535);
    }
    EXPECT_EQ(constraints.GetAllocator(), Engine::Allocator::Persistent);
    EXPECT_EQ(H::UnpackConstraint(constraints[0]), glm::vec2(1.0f, 1.0f));
    constraints.Dispose();
    levels.Dispose();
}

// Level of every cell of patch p in a 3 x 3 field: unique, so a wrong link shows which cell it read.
uint16_t Mark(int patch, int cell) {
    return static_cast<uint16_t>(1000 * (patch + 1) + cell);
}

TEST(SnowSimulationHelper, BoundsLinksReadTheNeighboursTouchingCells) {
    const glm::ivec2 grid{3, 2};
    const int cells = grid.x * grid.y;
    std::vector<Engine::JobArray<uint16_t>> field;
    for (int p = 0; p < 9; ++p) {
        field.push_back(H::BuildDefaultSnowLevel(grid));
        for (int c = 0; c < cells; ++c)
            field[p][c] = Mark(p, c);
    }
    uint16_t base[2] = {0, 65535};
    const SnowLevelLink defaults[2] = {&base[0], &base[1]};

    // The centre patch (1, 1) of the 3 x 3 field sees all eight neighbours.
    std::array<SnowLevelLink, 8> neighbours{};
    for (int d = 0; d < 8; ++d) {
        const glm::ivec2 n = glm::ivec2(1, 1) + H::NeighbourDirections[d];
        neighbours[d] = field[n.x + n.y * 3].GetUnsafePtr();
    }
    auto links = Engine::JobArray<SnowLevelLink>(H::RingCellCount(grid), Engine::Allocator::TempJob);
    H::BuildBoundsLinks(links, defaults, grid, neighbours);

    for (int y = -1; y <= grid.y; ++y) {
        for (int x = -1; x <= grid.x; ++x) {
            const bool ring = x < 0 || y < 0 || x >= grid.x || y >= grid.y;
            if (!ring) continue;
            // The ring cell lies in the neighbouring patch, one patch size back in that patch's cells.
            const int px = 1 + (x < 0 ? -1 : x >= grid.x ? 1 : 0);
            const int py = 1 + (y < 0 ? -1 : y >= grid.y ? 1 : 0);
            const int nx = (x + grid.x) % grid.x, ny = (y + grid.y) % grid.y;
            const int id = H::ConvertConstraintId({x, y}, grid);
            EXPECT_EQ(*links[id - cells], Mark(px + py * 3, nx + ny * grid.x)) << "ring " << x << "," << y;
        }
    }

    // Alone, every ring cell reads full snow; the entrance row then opens onto bare ground.
    const std::array<SnowLevelLink, 8> none{};
    H::BuildBoundsLinks(links, defaults, grid, none);
    for (int i = 0; i < links.Length(); ++i)
        EXPECT_EQ(*links[i], 65535) << "link " << i;
    H::FillStartLevels(links, grid, defaults[0]);
    for (int y = -1; y <= grid.y; ++y) {
        for (int x = -1; x <= grid.x; ++x) {
            if (x >= 0 && y >= 0 && x < grid.x && y < grid.y) continue;
            const int id = H::ConvertConstraintId({x, y}, grid);
            const bool below = y == -1 && x >= 0 && x < grid.x;
            EXPECT_EQ(*links[id - cells], below ? 0 : 65535) << "ring " << x << "," << y;
        }
    }

    links.Dispose();
    for (auto& levels : field)
        levels.Dispose();
}

TEST(SnowSimulationHelper, MeltStartCellRampsTheFirstFiveRows) {
    const struct {
        glm::ivec2 Grid;
        std::vector<uint16_t> Rows;
    } cases[] = {
        {{4, 3}, {0, 16383, 32767}},
        {{2, 7}, {0, 16383, 32767, 49151, 65535, 65535, 65535}},
    };
    for (const auto& c : cases) {
        auto levels = H::BuildDefaultSnowLevel(c.Grid);
        H::MeltStartCell(levels, c.Grid);
        for (int y = 0; y < c.Grid.y; ++y)
            for (int x = 0; x < c.Grid.x; ++x)
                EXPECT_EQ(levels[x + y * c.Grid.x], c.Rows[y])
                    << "rows " << c.Grid.y << " cell " << x << "," << y;
        levels.Dispose();
    }
}

TEST(SnowSimulationHelper, MeltCellRadiallyOpensABowlAtTheCentre) {
    const glm::ivec2 grid{8, 8};
    auto levels = H::BuildDefaultSnowLevel(grid);
    H::MeltCellRadially(levels, grid);
    const struct {
        glm::ivec2 Cell;
        uint16_t Level;
    } cases[] = {
        {{3, 3}, 0},     {{4, 4}, 0},      // d^2 = 0.5: melted
        {{2, 3}, 16383}, {{3, 5}, 16383},  // d^2 = 2.5: (2.5 - 1.5) / 4 of full
        {{1, 3}, 65535}, {{0, 0}, 65535},  // d^2 >= 5.5: full
        {{2, 2}, 49151},                   // d^2 = 4.5: 3 / 4 of full
    };
    for (const auto& c : cases)
        EXPECT_EQ(levels[c.Cell.x + c.Cell.y * 8], c.Level) << c.Cell.x << "," << c.Cell.y;
    levels.Dispose();
}

TEST(SnowSimulationHelper, UnpackWeightsScalesBytes) {
    SnowVertexWeights w(1, 2, 3, 4, glm::vec4(1.0f, 0.5f, 0.0f, 0.25f));
    EXPECT_EQ(w.Weight0, 255);
    EXPECT_EQ(w.Weight1, 127);
    EXPECT_EQ(w.Weight3, 63);
    const glm::vec4 unpacked = H::UnpackWeights(w);
    EXPECT_FLOAT_EQ(unpacked.x, 1.0f);
    EXPECT_FLOAT_EQ(unpacked.y, 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(unpacked.z, 0.0f);
}

TEST(FieldOffsetInfo, MapsWorldPositionsToTheFieldCellHoldingThem) {
    // A 3 x 3 field of 8-unit cells placed the way level building places it.
    const glm::ivec2 size{3, 3};
    const float cell = 8.0f;
    const glm::vec3 fieldPosition{11.55f, 0.0f, 55.5f};
    const FieldOffsetInfo info(fieldPosition, size, cell);
    for (int id = 0; id < 9; ++id) {
        const glm::ivec2 c = Field::Unflatten(id, size);
        EXPECT_EQ(Field::Flatten(c, size), id);
        const glm::vec3 centre{fieldPosition.x + cell * c.x - cell * size.x * 0.5f, 0.0f,
                               fieldPosition.z + cell * c.y - cell * size.y * 0.5f};
        EXPECT_EQ(FieldOffsetInfo::PositionToGridCoord(centre, info), c);
        EXPECT_EQ(FieldOffsetInfo::PositionToGridCoord(centre + glm::vec3(3.9f, 5.0f, -3.9f), info), c);
    }
    // Half a cell left of the first column is outside the field: column -1, not 0.
    const glm::vec3 left{fieldPosition.x - cell * 1.5f - 4.1f, 0.0f, fieldPosition.z - cell * 1.5f};
    EXPECT_EQ(FieldOffsetInfo::PositionToGridCoord(left, info), glm::ivec2(-1, 0));
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
