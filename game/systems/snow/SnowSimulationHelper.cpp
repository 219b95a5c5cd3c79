/*
 * Builds the lookup tables that let a vertex blend the snow levels of its four surrounding cells,
 * even across a patch border. One id space ties them together: ids below gx * gy are the patch's
 * own cells, the rest a one-cell ring around it, whose links are stored at id - gx * gy. Ring
 * links point into the neighbours' level buffers, so those must exist before linking, and the
 * start row may be replaced only after linking. The remaining functions fill or reshape a patch's
 * own levels.
 */
#include "game/systems/snow/SnowSimulationHelper.h"

#include <algorithm>

#include "core/helpers/MemoryHelper.h"

namespace Tessel::Pellow::Systems {

using Corvane::Core::Helpers::MemoryHelper;

// Algebraically this is sizeX / gx: size 4 with 8 cells gives (4 - 0.5) / 7 = 0.5. The early
// return avoids dividing by zero for a single cell.
float SnowSimulationHelper::SnowCellSize(float sizeX, int gx) {
    if (gx <= 1) return sizeX;
    const float cells = static_cast<float>(gx);
    return (sizeX - sizeX / cells) / (cells - 1.0f);
}

// Uses only patch-local positions, so one table serves every patch with the same mesh layout. The
// cell size comes from x and is applied to z too, which takes the cells to be square.
Engine::JobArray<SnowVertexWeights> SnowSimulationHelper::BuildVertexWeights(
    const Engine::JobArray<SnowVertex>& vertices, glm::ivec2 initialGrid, glm::vec2 initialSize) {
    const int gx = initialGrid.x, gy = initialGrid.y;
    const float cellSize = SnowCellSize(initialSize.x, gx);
    auto weights = MemoryHelper::Persistent<SnowVertexWeights>(vertices.Length());
    for (int i = 0; i < vertices.Length(); ++i) {
        const glm::vec3 p = vertices[i].Position;
        // Whole numbers fall on cell centres when cells are 1 unit wide: with gx = 8, x = -3.5
        // gives 0, and the left edge at x = -4 gives -0.5, between ring column -1 and column 0.
        const float m = static_cast<float>(gx) * 0.5f + (p.x - 0.5f) / cellSize;
        const float o = static_cast<float>(gy) * 0.5f + (p.z - 0.5f) / cellSize;
        // The clamp is active with the shipped sizes: vertices on a patch's edge floor to a corner past
        // the ring around the patch, and the id of such a corner would make the vertex job read past
        // the end of the constraint levels.
        const int cx = std::clamp(FastFloor(m), -1, gx - 1);
        const int cy = std::clamp(FastFloor(o), -1, gy - 1);
        const std::array<glm::vec3, 4> corners = {
            glm::vec3(static_cast<float>(cx), 0.0f, static_cast<float>(cy)),
            glm::vec3(static_cast<float>(cx), 0.0f, static_cast<float>(cy + 1)),
            glm::vec3(static_cast<float>(cx + 1), 0.0f, static_cast<float>(cy + 1)),
            glm::vec3(static_cast<float>(cx + 1), 0.0f, static_cast<float>(cy))};
        // The weights use the unclamped m and o, so a vertex beyond the clamped corners still
        // leans towards the nearest ones. The corner order must match the id order below.
        const glm::vec4 w = CalculateInverseDistanceWeight(glm::vec3(m, 0.0f, o), corners);
        weights[i] = SnowVertexWeights(ConvertConstraintId({cx, cy}, initialGrid),
                                       ConvertConstraintId({cx, cy + 1}, initialGrid),
                                       ConvertConstraintId({cx + 1, cy + 1}, initialGrid),
                                       ConvertConstraintId({cx + 1, cy}, initialGrid), w);
    }
    return weights;
}

glm::vec4 SnowSimulationHelper::CalculateInverseDistanceWeight(glm::vec3 position,
                                                               std::span<const glm::vec3, 4> coords) {
    float w[4];
    for (int k = 0; k < 4; ++k) {
        const glm::vec3 d = coords[k] - position;
        const float distanceSq = d.x * d.x + d.y * d.y + d.z * d.z;
        // The cap equals 1 / 0.00001, so a vertex on a corner avoids a division by zero and takes
        // nearly all its weight from there. In the middle of a cell square each corner gets 0.25.
        w[k] = distanceSq > 0.00001f ? 1.0f / distanceSq : 100000.0f;
    }
    const float total = (w[0] + w[1]) + (w[2] + w[3]);
    return {w[0] / total, w[1] / total, w[2] / total, w[3] / total};
}

// Valid for x in -1..gx and y in -1..gy. For 8 x 8 cells: inner 0-63, lower row with both corners
// 64-73, right column 74-81, upper right corner 82, left column 83-90, upper left corner 91, upper
// row 92-99. Corners are tested first because the edge tests look at one coordinate only.
uint8_t SnowSimulationHelper::ConvertConstraintId(glm::ivec2 coord, glm::ivec2 grid) {
    const int x = coord.x, y = coord.y, gx = grid.x, gy = grid.y;
    const int b = gx * gy;
    int id;
    if (y == -1 && x == -1)
        id = b;
    else if (y == -1 && x == gx)
        id = b + gx + 1;
    else if (x == gx && y == gy)
        id = b + gx + gy + 2;
    else if (x == -1 && y == gy)
        id = b + gx + 2 * gy + 3;
    else if (y == -1)
        id = b + 1 + x;
    else if (x == gx)
        id = b + gx + 2 + y;
    else if (x == -1)
        id = b + gx + gy + 3 + y;
    else if (y < gy)
        id = x + y * gx;
    else
        id = b + gx + 2 * gy + 4 + x;
    return static_cast<uint8_t>(id);
}

Engine::JobArray<MeltingConstraint> SnowSimulationHelper::BuildDefaultConstraints(glm::ivec2 grid) {
    auto constraints = MemoryHelper::Persistent<MeltingConstraint>(grid.x * grid.y);
    for (MeltingConstraint& c : constraints)
        c = MeltingConstraint(1.0f, 1.0f);
    return constraints;
}

Engine::JobArray<uint16_t> SnowSimulationHelper::BuildDefaultSnowLevel(glm::ivec2 grid) {
    auto levels = MemoryHelper::Persistent<uint16_t>(grid.x * grid.y);
    std::fill(levels.begin(), levels.end(), FullSnow);
    return levels;
}

// Links are pointers to live levels, so a neighbour's melting shows here without relinking. Where
// there is no neighbour, the ring reads the shared level at defaultLevels[1].
void SnowSimulationHelper::BuildBoundsLinks(const Engine::JobArray<SnowLevelLink>& bounds,
                                            std::span<const SnowLevelLink> defaultLevels, glm::ivec2 grid,
                                            std::span<const SnowLevelLink, 8> neighbours) {
    const int gx = grid.x, gy = grid.y, b = gx * gy;
    const SnowLevelLink full = defaultLevels[1];
    auto link = [&](int x, int y) {
        // The ring cell (x, y) lies in the neighbour at (dx, dy); there it is the cell one patch
        // width (or height) back, e.g. (x, gy) above is the neighbour's (x, 0).
        const int dx = x < 0 ? -1 : (x >= gx ? 1 : 0);
        const int dy = y < 0 ? -1 : (y >= gy ? 1 : 0);
        int direction = 0;
        // The search has no end check: it relies on the table holding every offset except (0, 0),
        // which no ring cell produces.
        while (NeighbourDirections[direction] != glm::ivec2(dx, dy))
            ++direction;
        const SnowLevelLink neighbour = neighbours[direction];
        // With 8 x 8 cells, ring cell (8, 3) becomes (0, 3) of the right neighbour, offset 24, and
        // (-1, -1) becomes (7, 7), offset 63.
        const int nx = x - dx * gx, ny = y - dy * gy;
        bounds[ConvertConstraintId({x, y}, grid) - b] =
            neighbour != nullptr ? neighbour + (nx + ny * gx) : full;
    };
    for (int x = -1; x <= gx; ++x) {
        link(x, -1);
        link(x, gy);
    }
    for (int y = 0; y < gy; ++y) {
        link(-1, y);
        link(gx, y);
    }
}

// Replaces the lower ring row, leaving its two corners as linked. Run it after BuildBoundsLinks,
// which would overwrite these entries.
void SnowSimulationHelper::FillStartLevels(const Engine::JobArray<SnowLevelLink>& bounds, glm::ivec2 grid,
                                           SnowLevelLink startLevel) {
    const int b = grid.x * grid.y;
    for (int x = 0; x < grid.x; ++x)
        bounds[ConvertConstraintId({x, -1}, grid) - b] = startLevel;
}

void SnowSimulationHelper::MeltStartCell(const Engine::JobArray<uint16_t>& levels, glm::ivec2 grid) {
    const int rows = std::min(grid.y, 5);
    for (int y = 0; y < rows; ++y) {
        // Rows 0 to 4 get 0, 16383, 32767, 49151 and 65535, a ramp from bare ground to full snow;
        // later rows keep their level.
        const auto level = static_cast<uint16_t>(static_cast<float>(y) * 0.25f * 65535.0f);
        for (int x = 0; x < grid.x; ++x)
            levels[x + y * grid.x] = level;
    }
}

void SnowSimulationHelper::MeltCellRadially(const Engine::JobArray<uint16_t>& levels, glm::ivec2 grid) {
    const float halfX = static_cast<float>(grid.x) * 0.5f;
    const float halfY = static_cast<float>(grid.y) * 0.5f;
    for (int y = 0; y < grid.y; ++y) {
        for (int x = 0; x < grid.x; ++x) {
            const float dx = halfX - 0.5f - static_cast<float>(x);
            const float dy = halfY - 0.5f - static_cast<float>(y);
            // Squared distance from the patch centre, in cells, sets the level. For 8 x 8 the four
            // middle cells give (0.5 - 1.5) / 4, clamped to 0; offset (1.5, 0.5) gives 0.25, and
            // (2.5, 0.5) is already full.
            const float v = std::clamp((dy * dy + dx * dx - 1.5f) / halfX, 0.0f, 1.0f);
            levels[x + y * grid.x] = static_cast<uint16_t>(v * 65535.0f);
        }
    }
}

}  // namespace Tessel::Pellow::Systems
