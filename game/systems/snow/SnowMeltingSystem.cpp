#include "game/systems/snow/SnowMeltingSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/base/Time.h"
#include "engine/gfx/Mesh.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/scene/Transform.h"
#include "game/GamePhase.h"
#include "game/db/DbManager.h"
#include "game/events/CompleteJobAtFrameStartEvent.h"
#include "game/events/EnableFlamerEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/snow/SnowSimulationHelper.h"
#include "game/systems/snow/VerticesUpdateJob.h"

namespace Tessel::Pellow::Systems {

using Framework::ChannelBus;

namespace {

int PatchCount(const BattleState& battleState) {
    return static_cast<int>(battleState.SnowGrid.size());
}
SnowGrid* PatchAt(const BattleState& battleState, int index) {
    return index >= 0 && index < PatchCount(battleState) ? battleState.SnowGrid[index].get() : nullptr;
}

// Grid coordinates far beyond any patch are all equally "outside"; bounding them (NaN included)
// keeps the float-to-int conversion defined for any fire position the views hand over.
constexpr float CoordinateLimit = 1 << 20;

int TruncatedCoordinate(float value) {
    const float bounded =
        value > -CoordinateLimit ? (value < CoordinateLimit ? value : CoordinateLimit) : -CoordinateLimit;
    return static_cast<int>(bounded);
}

}  // namespace

void SnowMeltingSystem::Refresh(GlobalState& state) {
    if (state.Phase != GamePhase::BattleProgress) return;
    BattleState& battleState = state.BattleState;
    const SnowMeltingSetup& setup = state.DbManager().UIDb().SnowMeltingSetup();
    ApplyModifiedCells(battleState);
    TrackMeltingProcess(battleState, setup, Engine::Time::DeltaTime());
    BuildMeltingTaskGraph(battleState, setup, _mode);
}

void SnowMeltingSystem::ApplyModifiedCells(BattleState& battleState) {
    Engine::JobList<int32_t>& updated = battleState.UpdatedSnowGrids;
    for (int32_t index : updated) {
        const SnowGrid* patch = PatchAt(battleState, index);
        if (patch == nullptr) continue;
        Engine::Gfx::Mesh* mesh = Engine::Gfx::Mesh::Get(patch->Mesh);
        if (mesh == nullptr) continue;
        mesh->SetVertexBufferData<SnowVertex>(patch->Vertices.AsSpan(), 0, 0, patch->Vertices.Length(), 0,
                                              Engine::Gfx::MeshUpdateFlags::NoChecks);
    }
    updated.Clear();
}

void SnowMeltingSystem::TrackMeltingProcess(BattleState& battleState, const SnowMeltingSetup& setup,
                                            float deltaTime) {
    if (battleState.FireStartPositions.Length() == 0 || battleState.FireDirections.Length() == 0) return;
    if (!battleState.MeltingParams.IsCreated() || battleState.MeltingParams.Length() == 0) return;
    const glm::vec3 fire = battleState.FireStartPositions[0];
    const glm::vec3 direction = battleState.FireDirections[0];
    const MeltingParams& params = battleState.MeltingParams[0];
    const float speed = MeltingSpeed(params);
    const float length = FireLineLength(params);

    const Engine::JobHashSet<int> touched(16, Engine::Allocator::Temp, "SnowMelting.Touched");
    const int count = PatchCount(battleState);
    const int width = battleState.Field.Size.x;
    const int height = width > 0 ? count / width : 0;
    Engine::JobList<int32_t>& queue = battleState.TouchedSnowGrids;
    for (int i = 0; i < count; ++i) {
        const SnowGrid* patch = PatchAt(battleState, i);
        uint8_t readBy = 0;
        if (patch == nullptr ||
            !MeltSnowPatch(setup, *patch, i, fire, direction, length, speed, deltaTime, touched, &readBy))
            continue;
        queue.Add(i);
        // A melted cell on an edge is also read by the ring of the patch across it, so that
        // patch's heights change too; an inner one changes only its own patch.
        if (width <= 0) continue;
        const glm::ivec2 cell(i % width, i / width);
        for (size_t d = 0; d < SnowSimulationHelper::NeighbourDirections.size(); ++d) {
            if ((readBy & (1u << d)) == 0) continue;
            const glm::ivec2 n = cell + SnowSimulationHelper::NeighbourDirections[d];
            if (n.x < 0 || n.y < 0 || n.x >= width || n.y >= height) continue;
            const int neighbour = n.x + n.y * width;
            if (PatchAt(battleState, neighbour) != nullptr) queue.Add(neighbour);
        }
    }
}

uint8_t SnowMeltingSystem::NeighboursReading(glm::ivec2 cell, glm::ivec2 grid) {
    if (cell.x > 0 && cell.y > 0 && cell.x < grid.x - 1 && cell.y < grid.y - 1) return 0;
    // The ring of the patch at direction d reads this patch's column gx - 1 (d.x = 1), column 0
    // (d.x = -1) or any column (d.x = 0), and the same for rows.
    const auto reads = [](int d, int c, int size) { return d == 0 || (d > 0 ? c == size - 1 : c == 0); };
    uint8_t bits = 0;
    for (size_t d = 0; d < SnowSimulationHelper::NeighbourDirections.size(); ++d) {
        const glm::ivec2 dir = SnowSimulationHelper::NeighbourDirections[d];
        if (reads(dir.x, cell.x, grid.x) && reads(dir.y, cell.y, grid.y))
            bits |= static_cast<uint8_t>(1u << d);
    }
    return bits;
}

bool SnowMeltingSystem::MeltSnowPatch(const SnowMeltingSetup& setup, const SnowGrid& snowField,
                                      int snowPatchId, glm::vec3 firePosition, glm::vec3 direction,
                                      float lineLength, float meltingSpeed, float deltaTime,
                                      const Engine::JobHashSet<int>& touchedParts,
                                      uint8_t* readByNeighbours) {
    const Engine::Gfx::MeshFilter* filter = snowField.Filter.Get();
    if (filter == nullptr || !snowField.SnowLevel.IsCreated()) return false;
    const glm::vec3 patch = filter->GetTransform().Position();
    const int gx = setup.Grid.x, gy = setup.Grid.y;
    if (gx <= 0 || gy <= 0 || snowField.SnowLevel.Length() < gx * gy) return false;
    const float cellSize = SnowSimulationHelper::SnowCellSize(setup.Size.x, gx);
    const glm::vec3 end = firePosition + direction * lineLength;
    const glm::vec3 side(-FireLineSideOffset * direction.z, 0.0f, FireLineSideOffset * direction.x);

    // Truncation toward zero: a point at -0.4 still counts as column 0, so the cells along a
    // patch's left and lower edges can be melted from both sides of the border.
    const auto toGrid = [&](glm::vec3 q) {
        return glm::ivec2(TruncatedCoordinate(static_cast<float>(gx) * 0.5f + (q.x - patch.x) / cellSize),
                          TruncatedCoordinate(static_cast<float>(gy) * 0.5f + (q.z - patch.z) / cellSize));
    };
    const glm::ivec2 lines[3][2] = {{toGrid(firePosition), toGrid(end)},
                                    {toGrid(firePosition - side), toGrid(end - side)},
                                    {toGrid(firePosition + side), toGrid(end + side)}};

    // A line walk stays inside the box of its ends: skip patches the flame cannot reach.
    glm::ivec2 lo = lines[0][0], hi = lines[0][0];
    for (const auto& line : lines) {
        for (const glm::ivec2 p : line) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    if (hi.x < 0 || hi.y < 0 || lo.x >= gx || lo.y >= gy) return false;

    const auto capacity = static_cast<int>(std::ceil(static_cast<float>(gx) * 1.4142135f)) * 3;
    const Engine::JobHashSet<glm::ivec2> cells(capacity, Engine::Allocator::Temp, "SnowMelting.Cells");
    for (const auto& line : lines)
        RaytraceGrid(line[0].x, line[0].y, line[1].x, line[1].y, cells);

    bool lowered = false;
    const float melt = meltingSpeed * deltaTime;
    for (const glm::ivec2 c : cells) {
        if (c.x < 0 || c.y < 0 || c.x >= gx || c.y >= gy) continue;
        uint16_t& level = snowField.SnowLevel[c.x + c.y * gx];
        if (level == 0) continue;
        const float left = std::clamp(static_cast<float>(level) / 65535.0f - melt, 0.0f, 1.0f);
        const auto next = static_cast<uint16_t>(left * 65535.0f);
        if (next < level) {
            lowered = true;
            if (readByNeighbours != nullptr) *readByNeighbours |= NeighboursReading(c, {gx, gy});
        }
        level = next;
    }
    if (lowered) {
        touchedParts.Add(snowPatchId);
        ChannelBus<Events::EnableFlamerEvent>::Channel += Events::EnableFlamerEvent{};
    }
    return lowered;
}

void SnowMeltingSystem::RaytraceGrid(int x0, int y0, int x1, int y1,
                                     const Engine::JobHashSet<glm::ivec2>& cells) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int stepX = x1 > x0 ? 1 : -1, stepY = y1 > y0 ? 1 : -1;
    int err = dx - dy;
    int x = x0, y = y0;
    for (int n = dx + dy + 1; n > 0; --n) {
        cells.Add(glm::ivec2(x, y));
        if (err > 0) {
            x += stepX;
            err -= 2 * dy;
        } else {
            y += stepY;
            err += 2 * dx;
        }
    }
}

Engine::JobHandle SnowMeltingSystem::BuildMeltingTaskGraph(BattleState& battleState,
                                                           const SnowMeltingSetup& setup, RefreshMode mode) {
    Engine::JobList<int32_t>& touched = battleState.TouchedSnowGrids;
    const int count = PatchCount(battleState);

    // Which patches to refresh, in index order and each once however often it was touched.
    const Engine::JobArray<uint8_t> refresh(count, Engine::Allocator::Temp, Engine::ClearOption::ClearMemory,
                                            "SnowMelting.Refresh");
    if (mode == RefreshMode::Full) {
        std::fill(refresh.begin(), refresh.end(), uint8_t{1});
    } else {
        for (int32_t index : touched)
            if (index >= 0 && index < count) refresh[index] = 1;
    }
    touched.Clear();

    const Engine::JobArray<SnowVertexWeights>& weights = battleState.SnowVertexWeights;
    int vertexTotal = 0;
    for (int i = 0; i < count; ++i) {
        const SnowGrid* patch = PatchAt(battleState, i);
        if (refresh[i] == 0 || patch == nullptr) continue;
        // A patch that level building has not finished (no links yet, or weights for another
        // layout) would make the job read outside its tables.
        const int vertices = patch->Vertices.Length();
        if (!patch->BoundsLinks.IsCreated() || !weights.IsCreated() || weights.Length() < vertices) continue;
        touched.Add(i);
        vertexTotal += vertices;
    }

    // UpdatedSnowGrids was emptied by the upload; it takes the list just filled, which stays as it is
    // until the next frame's upload, after the job has been completed.
    battleState.UpdatedSnowGrids.Clear();
    std::swap(battleState.TouchedSnowGrids, battleState.UpdatedSnowGrids);
    const Engine::JobHandle handle = ScheduleVertices(battleState, setup, vertexTotal);
    ChannelBus<Events::CompleteJobAtFrameStartEvent>::Channel += Events::CompleteJobAtFrameStartEvent(handle);
    return handle;
}

Engine::JobHandle SnowMeltingSystem::ScheduleVertices(BattleState& battleState, const SnowMeltingSetup& setup,
                                                      int vertexTotal) {
    const Engine::JobList<int32_t>& refreshed = battleState.UpdatedSnowGrids;
    if (refreshed.Length() == 0) return {};
    PatchVerticesJob job;
    job.Patches = battleState.SnowGrid.data();
    job.Refreshed = refreshed;
    job.SnowWeights = battleState.SnowVertexWeights;
    job.LowHeight = setup.Height.x;
    job.Height = setup.Height.y;
    // A few patches cost less than waking a worker: they run here and now.
    if (vertexTotal <= InlineVertexLimit || Engine::JobScheduler::WorkerCount() == 0) {
        for (int k = 0; k < refreshed.Length(); ++k)
            job.Execute(k);
        return {};
    }
    // One parallel loop over the patches, in a few pieces for each thread that can run them: the
    // main thread takes pieces as soon as it waits, so while the workers wake up it does the work
    // itself, and at the end it waits for one small piece at most, never for a worker's whole share.
    const int pieces = (Engine::JobScheduler::WorkerCount() + 1) * PiecesPerThread;
    const int perPiece = std::max(MinPatchesPerPiece, (refreshed.Length() + pieces - 1) / pieces);
    return Engine::Jobs::ScheduleParallelFor(job, refreshed.Length(), perPiece);
}

void SnowMeltingSystem::PatchVerticesJob::Execute(int index) const {
    const SnowGrid& patch = *Patches[Refreshed[index]];
    VerticesUpdateJob vertices;
    vertices.Vertices = patch.Vertices;
    vertices.SnowLevel = patch.SnowLevel;
    vertices.SnowWeights = SnowWeights;
    vertices.BoundLinks = patch.BoundsLinks;
    vertices.HeightNoise = patch.HeightNoise;
    vertices.LowHeight = LowHeight;
    vertices.Height = Height;
    vertices.Execute(0, patch.Vertices.Length());
}

}  // namespace Tessel::Pellow::Systems
