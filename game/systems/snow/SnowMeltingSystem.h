// Melts the snow in front of the player's gun and keeps the snow meshes in step with the levels.
// Each frame of play it uploads the heights the previous frame's jobs computed, lowers the levels of
// the snow cells under the three flame lines, and schedules the vertex jobs of the patches to refresh.
#pragma once

#include <glm/vec3.hpp>

#include "engine/jobs/JobHandle.h"
#include "engine/jobs/JobHashSet.h"
#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"
#include "game/systems/battle/BattleState.h"
#include "game/systems/battle/MeltingParams.h"
#include "game/systems/snow/SnowGrid.h"
#include "game/systems/snow/SnowMeltingSetup.h"

namespace Tessel::Pellow::Systems {

// Refresh modes: Full recomputes every patch every frame; Incremental (the default) recomputes only
// the patches named in TouchedSnowGrids: the ones level building added, the ones the flame melted and
// their existing neighbours (whose ring reads the melted cells). Both give the same heights.
class SnowMeltingSystem final : public IGameSystem<GlobalState> {
public:
    enum class RefreshMode { Incremental, Full };

    // The flame's base strength, which level spawn writes into MeltingParams: a full cell empties
    // in about 0.39 s of game time.
    static constexpr float BaseMeltingSpeed = 2.55f;   // level fractions per second
    static constexpr float BaseFireLineLength = 3.5f;  // world units along the fire direction
    // The two side lines run this far either side of the centre line.
    static constexpr float FireLineSideOffset = 0.15f;
    static constexpr int VertexBatchSize = 320;
    // Refreshes of at most this many vertices run on the calling thread: a whole 7 x 7 field (some
    // 50 us, a level's first refresh) and anything the flame touches in a frame. Waking workers for
    // less costs more than it saves; only larger fields go to them.
    static constexpr int InlineVertexLimit = 16384;
    // Patches per piece of the parallel vertex loop, at least, and pieces per thread.
    static constexpr int MinPatchesPerPiece = 2;
    static constexpr int PiecesPerThread = 4;

    // The vertex heights of the patches named in Refreshed (indices into Patches), one patch per
    // index; each writes only its own patch's vertices.
    struct PatchVerticesJob {
        const std::unique_ptr<SnowGrid>* Patches = nullptr;
        Engine::JobList<int32_t> Refreshed;
        Engine::JobArray<SnowVertexWeights> SnowWeights;
        float LowHeight = 0.0f;
        float Height = 0.0f;
        void Execute(int index) const;
    };

    explicit SnowMeltingSystem(RefreshMode mode = RefreshMode::Incremental) : _mode(mode) {}

    void Init(GlobalState&) override {}
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}

    // Uploads the vertices of every patch in UpdatedSnowGrids into its mesh, then empties the list.
    // The jobs that wrote them were completed at the start of the frame.
    static void ApplyModifiedCells(BattleState& battleState);

    // Melts under the fire line of this frame (entry 0 of FireStartPositions / FireDirections) for
    // `deltaTime` seconds, and queues in TouchedSnowGrids the melted patches and those of their
    // neighbours whose rings read a melted cell (an inner cell changes no other patch's heights).
    static void TrackMeltingProcess(BattleState& battleState, const SnowMeltingSetup& setup, float deltaTime);

    // Lowers the cells of one patch that the three flame lines cross; each patch traces the whole
    // line in its own grid, so a line melts every patch it passes. Pushes one EnableFlamerEvent and
    // adds the patch to `touchedParts` when a cell was lowered; returns whether one was. When given,
    // `readByNeighbours` gets a bit (1 << d, d indexing NeighbourDirections) for each neighbouring
    // patch whose ring reads a lowered cell: the edge row or column facing it, or the corner cell.
    static bool MeltSnowPatch(const SnowMeltingSetup& setup, const SnowGrid& snowField, int snowPatchId,
                              glm::vec3 firePosition, glm::vec3 direction, float lineLength,
                              float meltingSpeed, float deltaTime,
                              const Engine::JobHashSet<int>& touchedParts,
                              uint8_t* readByNeighbours = nullptr);

    // The neighbour directions (bits as above) whose patches' rings read cell `cell` of a patch
    // of `grid` cells: none for an inner cell.
    static uint8_t NeighboursReading(glm::ivec2 cell, glm::ivec2 grid);

    // The cells of a four-connected line walk from (x0, y0) to (x1, y1), both ends included:
    // consecutive cells share an edge, so the flame leaves no diagonal gaps.
    static void RaytraceGrid(int x0, int y0, int x1, int y1, const Engine::JobHashSet<glm::ivec2>& cells);

    // Refreshes the vertex heights (Full: every patch; Incremental: the touched ones), swaps the index
    // lists so UpdatedSnowGrids names the refreshed patches, and pushes a CompleteJobAtFrameStartEvent
    // with the job. A few patches (or no workers) are done at once on this thread and give an empty
    // handle; more are one parallel loop over the patches on the workers.
    static Engine::JobHandle BuildMeltingTaskGraph(BattleState& battleState, const SnowMeltingSetup& setup,
                                                   RefreshMode mode);

    // How fast and how far the flame melts, from the battle state's melting parameters.
    static float MeltingSpeed(const MeltingParams& params) {
        return params.BaseMeltingPower + params.MeltingPowerBonus;
    }
    static float FireLineLength(const MeltingParams& params) { return params.BaseFireLength; }

    RefreshMode Mode() const { return _mode; }

private:
    static Engine::JobHandle ScheduleVertices(BattleState& battleState, const SnowMeltingSetup& setup,
                                              int vertexTotal);
    RefreshMode _mode;
};

}  // namespace Tessel::Pellow::Systems
