// Builds a level inside the life cycle: generates the field north of the camp, gives every field cell
// a snow patch linked to its neighbours, fences the snow with walls except at the entrance, buries the
// key gems and the loot gems, and places the camp's buildings, the level-end teleport and the snow arrow.
//
// Usage: the life cycle calls SpawnField(state, level) once per level, after clearing the old one. The
// other operations are the steps of SpawnField, open so tests can run them one by one. Nothing here
// reports an error: a missing template or pool model leaves its object out (the pools log it).
#pragma once

#include <memory>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/jobs/JobArray.h"
#include "engine/jobs/JobHandle.h"
#include "engine/jobs/JobList.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TransformBatch.h"
#include "game/GlobalState.h"
#include "game/db/GemsGenerationParams.h"
#include "game/systems/snow/SnowGrid.h"
#include "game/systems/snow/SnowMeltingSetup.h"
#include "game/utils/FieldGeneration/FieldGenerationConfig.h"
#include "game/utils/FieldGeneration/SnowCellType.h"
#include "game/view/ExchangerUIInfo.h"

namespace Tessel::Pellow::Systems {

class LevelBuilder {
public:
    using CellGrid = Engine::JobArray<Utils::FieldGeneration::SnowCellType>;

    // Every field is laid out so that its entrance patch sits here, at the end of the bridge.
    static constexpr glm::vec3 EntranceCentre{-0.45f, 0.0f, 43.5f};
    // The game's largest field; the levels after it keep this width.
    static constexpr int MaxFieldWidth = 7;
    // How far a stress run may raise the cap (the benchmarks' 15 x 15 field).
    static constexpr int LargestFieldWidth = 15;
    static constexpr int MinHeaps = 4, MaxHeaps = 7;          // [min, max)
    static constexpr int MinHeapGems = 15, MaxHeapGems = 35;  // [min, max)
    static constexpr float HeapUseRadiusSq = 6.25f;
    static constexpr float SingleGemUseRadiusSq = 0.9025f;
    static constexpr int TeleportKeySlots = 5;

    // The widest field a level gets: MaxFieldWidth unless SetFieldWidthCap raised it (clamped to
    // [1, LargestFieldWidth]); back to MaxFieldWidth on a static reset.
    static int FieldWidthCap();
    static void SetFieldWidthCap(int width);

    // The whole level, in order: analytics start, keys, snow field, timers, camp, teleport, arrow.
    static void SpawnField(GlobalState& state, int fieldId);
    // The generator settings of a level: the authored ones with the level's field size (and, for the
    // first levels, a full fill). The size grows with the level up to FieldWidthCap().
    static Utils::FieldGeneration::FieldGenerationConfig FieldConfig(
        const Utils::FieldGeneration::FieldGenerationConfig& authored, int level);
    // Field, patches, gems and walls; returns the centre of the level-end cell.
    static glm::vec3 BuildSnowField(GlobalState& state);

    // Cell indices in a generated grid of `field` cells.
    static int FindGridEntrance(const CellGrid& grid, glm::ivec2 field);
    static int FindGridTopHeight(const CellGrid& grid, glm::ivec2 field);
    static int SelectLevelEndPoint(const CellGrid& grid, glm::ivec2 field, int topHeightCell);
    static bool InBounds(glm::ivec2 coord, glm::ivec2 field) {
        return coord.x >= 0 && coord.x < field.x && coord.y >= 0 && coord.y < field.y;
    }
    // The lowest row holding a non-empty cell, -1 if none.
    static int FindNearestCell(const CellGrid& grid, glm::ivec2 field);

    // World centre of field cell (col, row) for a field `width` cells wide placed at `fieldOffset`.
    static glm::vec3 CellCentre(const SnowMeltingSetup& setup, int width, glm::ivec2 cell,
                                glm::vec3 fieldOffset);
    // The field offset that puts cell `entrance` at EntranceCentre.
    static glm::vec3 FieldOffset(const SnowMeltingSetup& setup, int width, int entrance);

    static void SpawnKeyGems(BattleState& battleState, LevelViewState& viewState,
                             const Engine::JobList<int32_t>& freeCells, const SnowMeltingSetup& setup,
                             glm::ivec2 grid, glm::vec3 fieldOffset);
    // The heaps' gems are placed by worker jobs (LootPointView::SpawnGemsLoot), chained one after the
    // other and completed at the start of the next frame.
    static void SpawnLootPoints(BattleState& battleState, LevelViewState& viewState,
                                const GemsGenerationParams& generationParams,
                                const Engine::JobList<int32_t>& freeCells, const SnowMeltingSetup& setup,
                                glm::ivec2 grid, glm::vec3 fieldOffset);
    static void SpawnSingleGemDrop(BattleState& battleState, LevelViewState& viewState,
                                   const Engine::JobList<int32_t>& freeCells, const SnowMeltingSetup& setup,
                                   glm::ivec2 grid, glm::vec3 fieldOffset);
    // One wall piece on every outline side of the snow area but the entrance's lower side.
    // `rocksHolder` is kept for the rock modules of the wall, which no level places.
    static void SpawnWalls(std::span<const std::unique_ptr<SnowGrid>> grid, int startId,
                           std::span<const int, 8> neighbourOffsets, glm::ivec2 gridSize,
                           glm::vec3 halfOffset, glm::vec3 startOffset, glm::vec3 size, glm::vec2 cellSize,
                           float snowHeight, Engine::TransformBatch& wallsHolder,
                           Engine::TransformBatch& rocksHolder);

    static void SpawnExhanger(GlobalState& state, int id, glm::vec3 position);
    static void SpawnShop(GlobalState& state, int id, glm::vec3 position);
    static void SpawnSleepPoint(GlobalState& state, int id, glm::vec3 position);
    static void SpawnExchangerWorldUI(GlobalState& state, const View::ExchangerUIInfo& info,
                                      glm::vec3 position,
                                      std::vector<Engine::Ref<View::ExchangerWorldUI>>& list);
    static void SpawnLevelCondition(GlobalState& state, glm::vec3 position);
    static void SpawnSnowArrow(GlobalState& state, glm::vec3 position);
};

}  // namespace Tessel::Pellow::Systems
