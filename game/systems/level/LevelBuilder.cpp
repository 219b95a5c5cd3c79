/*
 * Builds a whole level into the battle state and the view state. SpawnField drives it:
 * BuildSnowField generates a grid of cells, picks an entrance and an end, makes a snow patch for
 * each ground cell, scatters gems, links neighbouring patches and fences the field; the camp, the
 * teleport and the arrow follow. World positions of the field all hang on one offset that pins the
 * entrance to a fixed spot. Lists in the two states run in parallel, so things are added to both
 * in the same order.
 */
#include "game/systems/level/LevelBuilder.h"

#include <algorithm>
#include <array>

#include "core/helpers/MemoryHelper.h"
#include "core/pools/EnginePoolAllocatorHelper.h"
#include "core/pools/EnginePoolImpostorAllocator.h"
#include "engine/base/Random.h"
#include "engine/base/StaticResets.h"
#include "engine/base/Time.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/db/DbManager.h"
#include "game/events/CompleteJobAtFrameStartEvent.h"
#include "game/events/LevelProgressAnalyticEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/level/LifeCycleSystem.h"
#include "game/systems/pools/PoolKeys.h"
#include "game/systems/snow/SnowMeshBuilder.h"
#include "game/systems/snow/SnowSimulationHelper.h"
#include "game/utils/FieldGeneration/SlowGenerator.h"
#include "game/view/ExchangerView.h"
#include "game/view/ExchangerWorldUI.h"
#include "game/view/LevelEndTeleportView.h"
#include "game/view/LootPointView.h"
#include "game/view/ShopView.h"
#include "game/view/SleepPointView.h"

namespace Tessel::Pellow::Systems {

namespace {

using Corvane::Core::EnginePoolAllocatorHelper;
using Corvane::Core::EnginePoolImpostorAllocator;
using Framework::ChannelBus;
using Utils::FieldGeneration::SlowGenerator;
using Utils::FieldGeneration::SnowCellType;

template <class TKey>
using TransformPool = EnginePoolImpostorAllocator<TKey, Engine::Transform>;

// A pooled transform, or null when the pool has no model to copy.
template <class TKey>
Engine::Transform* TakeFromPool(bool resetToTemplate) {
    const auto& allocator = TransformPool<TKey>::Default;
    const Engine::Ref<Engine::Transform> item = EnginePoolAllocatorHelper::NextOrNew(allocator);
    // Without the reset the item comes as the pool hands it out; the callers here that pass false
    // then set only its active flag, position and rotation.
    if (resetToTemplate) EnginePoolAllocatorHelper::Reset(allocator, item);
    return item.Get();
}

// A copy of a template's root object at a place, or null when the template is missing.
template <class T>
Engine::GameObject* Spawn(const TemplateRef<T>& model, glm::vec3 position,
                          glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
    // The copy goes into the scene that the template's root belongs to.
    Engine::GameObject* root = model.Template();
    if (root == nullptr) return nullptr;
    return &root->GetScene().Instantiate(*root, position, rotation);
}

// Whatever is not Empty counts as ground; the layout code makes no finer distinction between cell
// types.
bool NonEmpty(const LevelBuilder::CellGrid& grid, int index) {
    return grid[index] != SnowCellType::Empty;
}

// The shared random source's draw in [0, 65536) picks one of `count` candidates.
int PickIndex(int count) {
    // The count must be above zero, as it is the divisor. The remainder favours low indices by a
    // hair: with 3 candidates, index 0 gets 21846 of the 65536 draws and the others 21845.
    return Engine::Random::Range(0, 65536) % count;
}

// A free cell as key gems, heaps and single gems choose it (cells may repeat).
glm::ivec2 PickFreeCell(const Engine::JobList<int32_t>& freeCells, int width) {
    const int n = freeCells.Length();
    // Each index is hit by exactly two draws, so the pick is even: with 3 cells, draws 0 to 5 give
    // 0, 1, 2, 0, 1, 2. An empty list would divide by zero; BuildSnowField checks for that before
    // it calls the gem spawners.
    const int cell = freeCells[Engine::Random::Range(0, 2 * n) % n];
    return Field::Unflatten(cell, {width, width});
}

// Process-wide, not per level: a changed cap holds for each later FieldConfig call until it is set
// again or the static resets run.
int s_fieldWidthCap = LevelBuilder::MaxFieldWidth;

}  // namespace

// ---- Field layout -----------------------------------------------------------------------------------

int LevelBuilder::FieldWidthCap() {
    return s_fieldWidthCap;
}

// The local static registers the reset on the first call only, however often the cap changes. If
// the setter is never called, the cap still has its default and needs no reset.
void LevelBuilder::SetFieldWidthCap(int width) {
    static const bool registered =
        (Engine::StaticResets::Register([] { s_fieldWidthCap = MaxFieldWidth; }), true);
    (void)registered;
    // The upper limit matches the fixed candidate array in FindGridEntrance, which must hold a
    // full row; the lower one keeps a zero or negative width from getting through.
    s_fieldWidthCap = std::clamp(width, 1, LargestFieldWidth);
}

// Returns a row number, not a cell index: the lowest row with ground, or -1 for a grid without
// any. In a field 4 wide whose first ground cell is 6, the result is 1.
int LevelBuilder::FindNearestCell(const CellGrid& grid, glm::ivec2 field) {
    for (int y = 0; y < field.y; ++y)
        for (int x = 0; x < field.x; ++x)
            if (NonEmpty(grid, Field::Flatten({x, y}, field))) return y;
    return -1;
}

// Returns the flat index of a random ground cell in the lowest row that has one, or -1 when the
// grid is empty. That row is known to hold ground, so the count passed to PickIndex is at least
// one.
int LevelBuilder::FindGridEntrance(const CellGrid& grid, glm::ivec2 field) {
    const int row = FindNearestCell(grid, field);
    if (row < 0) return -1;
    std::array<int, LargestFieldWidth> candidates{};
    int count = 0;
    // The second condition keeps the writes inside the fixed array whatever the field's width.
    for (int x = 0; x < field.x && count < LargestFieldWidth; ++x) {
        const int cell = Field::Flatten({x, row}, field);
        if (NonEmpty(grid, cell)) candidates[static_cast<size_t>(count++)] = cell;
    }
    return candidates[static_cast<size_t>(PickIndex(count))];
}

// Scans from the top row down and returns the flat index of the first ground cell, of which
// SelectLevelEndPoint uses only the row. The result is -1 when there is no ground above row 0.
int LevelBuilder::FindGridTopHeight(const CellGrid& grid, glm::ivec2 field) {
    // Row 0 is left out: an end there is chosen from the bottom row by SelectLevelEndPoint.
    for (int y = field.y - 1; y >= 1; --y)
        for (int x = 0; x < field.x; ++x)
            if (const int cell = Field::Flatten({x, y}, field); NonEmpty(grid, cell)) return cell;
    return -1;
}

// Draws the end from the ground cells of the top row and the row below it. With a width of 4, top
// cell 13 gives rows 3 and 2. A top cell of -1 divides to 0 there, because integer division drops
// the fraction, so row 0 alone is searched.
int LevelBuilder::SelectLevelEndPoint(const CellGrid& grid, glm::ivec2 field, int topHeightCell) {
    const int top = topHeightCell / field.x;
    const int bottom = std::max(top - 1, 0);
    Engine::JobList<int32_t> candidates(field.x + field.x / 2, Engine::Allocator::Temp,
                                        "LevelEnd.Candidates");
    for (int y = top; y >= bottom; --y)
        for (int x = 0; x < field.x; ++x)
            if (const int cell = Field::Flatten({x, y}, field); NonEmpty(grid, cell)) candidates.Add(cell);
    if (candidates.Length() == 0) return -1;
    return candidates[PickIndex(candidates.Length())];
}

// The offset plus the cell's distance from half the field's width. With a width of 4 and a size of
// 10, cells 0 to 3 lie at -20, -10, 0 and 10 from the offset. SpawnWalls repeats this sum, so a
// change here must be made there too.
glm::vec3 LevelBuilder::CellCentre(const SnowMeltingSetup& setup, int width, glm::ivec2 cell,
                                   glm::vec3 fieldOffset) {
    const float w = static_cast<float>(width);
    return {fieldOffset.x + setup.Size.x * static_cast<float>(cell.x) - setup.Size.x * w * 0.5f, 0.0f,
            fieldOffset.z + setup.Size.y * static_cast<float>(cell.y) - setup.Size.y * w * 0.5f};
}

// The inverse of CellCentre for the entrance: whichever cell was drawn, it lands on
// EntranceCentre, next to the camp's fixed layout. With a width of 4, a size of 10 and entrance
// column 1, the offset is 20 - 10 = 10 from that centre, and CellCentre then yields 10 + 10 - 20 =
// 0.
glm::vec3 LevelBuilder::FieldOffset(const SnowMeltingSetup& setup, int width, int entrance) {
    const glm::ivec2 cell = Field::Unflatten(entrance, {width, width});
    const float w = static_cast<float>(width);
    return {setup.Size.x * w * 0.5f - setup.Size.x * static_cast<float>(cell.x) + EntranceCentre.x, 0.0f,
            setup.Size.y * w * 0.5f - setup.Size.y * static_cast<float>(cell.y) + EntranceCentre.z};
}

// ---- The level ---------------------------------------------------------------------------------------

void LevelBuilder::SpawnField(GlobalState& state, int fieldId) {
    BattleState& battle = state.BattleState;
    const DbManager& db = state.DbManager();
    // The field id serves only this event; the size of the field follows battle.IslandId in
    // BuildSnowField.
    ChannelBus<Events::LevelProgressAnalyticEvent>::Channel +=
        Events::LevelProgressAnalyticEvent(ProgressionStatus::Start, fieldId);
    // KeyApplySystem delivers up to this count, so keys left from an earlier level would count
    // towards this one's teleport.
    battle.Resources[static_cast<int>(CurrencyType::Keys)] = 0;
    // Must be set before BuildSnowField: SpawnKeyGems places this many gems, and KeyApplySystem
    // starts the teleport when the delivered count equals it.
    battle.KeyGemsCondition = LifeCycleSystem::KeyGemsPerLevel;

    const glm::vec3 end = BuildSnowField(state);

    state.PhaseSwitchTime = Engine::Time::RealTimeSinceStartup();
    // Dated back, so a cooldown measured from it has already run for the length of the head start.
    battle.LastSleepTime = state.PhaseSwitchTime - LifeCycleSystem::SleepCooldownHeadStart;

    // Without a camp entry the level still gets its field, end point and teleport, but the
    // player's position and the bridge and camp colliders keep their former values.
    const SafeAreaSetup* camp = db.SafeAreaDb().Find(0);
    if (camp != nullptr) {
        battle.CollisionInfo.Bridge = camp->BridgeCollider();
        battle.CollisionInfo.Camp = camp->CampCollider();
        battle.ActivePlayerPtr().Position = camp->PlayerStartPoint();
        for (const SafeAreaSpawnInfo& info : camp->Exchangers())
            SpawnExhanger(state, info.DbId, info.Position);
        for (const SafeAreaSpawnInfo& info : camp->Shops())
            SpawnShop(state, info.DbId, info.Position);
        for (const SafeAreaSpawnInfo& info : camp->SleepPoints())
            SpawnSleepPoint(state, info.DbId, info.Position);
    }

    // KeyApplySystem measures its delivery radius from this point, which is also where the
    // teleport is placed.
    battle.LevelEndPoint = end;
    SpawnLevelCondition(state, end);
    if (camp != nullptr) SpawnSnowArrow(state, camp->SnowArrowPoint());
    // Restarts the pacing time that key deliveries share with the exchangers, so it counts from
    // this level and not from the last trade of the one before.
    battle.LastProcessDataTime = Engine::Time::RealTimeSinceStartup();
}

// Works on a copy, so the authored settings stay as they are. The field is square and grows by one
// cell per level from 3 at level 0 up to the cap: level 2 gives 5, unless the cap is lower.
Utils::FieldGeneration::FieldGenerationConfig LevelBuilder::FieldConfig(
    const Utils::FieldGeneration::FieldGenerationConfig& authored, int level) {
    Utils::FieldGeneration::FieldGenerationConfig config = authored;
    const int width = std::min(level + 3, FieldWidthCap());
    config.FieldWidth = config.FieldHeight = width;
    // Holds for levels up to 1, where the field is filled completely: level 1 gives 0.25 and
    // passes, level 2 gives 0.5 and keeps the authored fill.
    if (std::min(std::max(static_cast<float>(level) * 0.25f, 0.0f), 1.0f) <= 0.25f) config.FillAmount = 1.0f;
    return config;
}

// Returns the world centre of the end cell. The order of the steps matters: patches are all made
// before any are linked, since links point into neighbouring patches, and the walls read from the
// finished patch list which cells are ground.
glm::vec3 LevelBuilder::BuildSnowField(GlobalState& state) {
    using Corvane::Core::Helpers::MemoryHelper;
    BattleState& battle = state.BattleState;
    LevelViewState& view = state.LevelViewState;
    const UIDb& ui = state.DbManager().UIDb();
    const SnowMeltingSetup& setup = ui.SnowMeltingSetup();

    const Utils::FieldGeneration::FieldGenerationConfig config =
        FieldConfig(ui.SnowFieldConfig(), battle.IslandId);
    const int width = config.FieldWidth;
    const glm::ivec2 field(width, width);
    const int cellCount = width * width;

    // Just inside the entrance cell's lower edge: with a cell 10 deep the edge is 5 from the
    // centre and this point 4.9.
    battle.CollisionInfo.GridStart = {EntranceCentre.x, 0.0f, EntranceCentre.z - 0.49f * setup.Size.y};
    battle.CollisionInfo.GridMask = {0.0f, 0.0f, 1.0f};
    battle.CollisionInfo.GridCondition = glm::bvec3(true);

    // The seed comes from a new GUID and not from the island, so building the same island again
    // can give another layout.
    const uint32_t seed = static_cast<uint32_t>(Engine::NewGuidHash() % 65535);
    CellGrid grid = SlowGenerator::GenerateField(seed, config);
    // The generator always leaves floor in a field this size; should it ever not, the level is all
    // floor rather than a level without an entrance.
    if (FindNearestCell(grid, field) < 0)
        for (int i = 0; i < cellCount; ++i)
            grid[i] = SnowCellType::Floor;

    // The fallback above guarantees ground, so the entrance is a valid index. It lies in the
    // lowest ground row, while the end comes from the top two.
    const int entrance = FindGridEntrance(grid, field);
    const int end = SelectLevelEndPoint(grid, field, FindGridTopHeight(grid, field));

    // Clearing first drops the old patches, and the resize then leaves a null for each cell. A
    // slot that stays null marks an empty cell for the linking and the walls.
    battle.SnowGrid.clear();
    battle.SnowGrid.resize(static_cast<size_t>(cellCount));
    const glm::vec3 offset = FieldOffset(setup, width, entrance);
    battle.Field.Size = field;
    battle.Field.CellSize = setup.Size.y;
    battle.Field.FieldPosition = offset;

    Engine::JobList<int32_t> freeCells(std::max(cellCount / 2, 1), Engine::Allocator::Temp,
                                       "Level.FreeCells");
    // The end cell is kept out so that no gem is dropped where the teleport will stand. The
    // entrance is not excluded and can hold gems.
    for (int cell = 0; cell < cellCount; ++cell)
        if (NonEmpty(grid, cell) && cell != end) freeCells.Add(cell);

    for (int cell = 0; cell < cellCount; ++cell) {
        if (!NonEmpty(grid, cell)) continue;
        const glm::vec3 centre = CellCentre(setup, width, Field::Unflatten(cell, field), offset);
        Engine::GameObject* patch = Spawn(ui.SnowPiece(), centre);
        // If the snow template or its mesh filter is missing, the patch still gets its mesh,
        // vertices and levels. Later steps depend on these and not on the scene object, so only
        // the display is lost.
        Engine::Gfx::MeshFilter* filter =
            patch != nullptr ? patch->GetComponent<Engine::Gfx::MeshFilter>() : nullptr;
        Engine::JobArray<SnowVertex> vertices;
        Engine::JobArray<uint8_t> noise;
        const Engine::Gfx::MeshHandle mesh = SnowMeshBuilder::BuildMesh(
            setup.GridResolution, setup.Size, setup.Height.y, setup.Height.x, centre, vertices, noise);
        if (filter != nullptr) filter->SetMesh(mesh);
        battle.SnowGrid[static_cast<size_t>(cell)] = std::make_unique<SnowGrid>(
            filter, mesh, vertices, noise, SnowSimulationHelper::BuildDefaultConstraints(setup.Grid),
            SnowSimulationHelper::BuildDefaultSnowLevel(setup.Grid));
    }
    grid.Dispose();

    // This reference stays good to the end of the method, since the patch list is not resized
    // again.
    SnowGrid& entrancePatch = *battle.SnowGrid[static_cast<size_t>(entrance)];
    // Both melts change levels in place. When the field has ground in row 0 only, end and entrance
    // can be the same cell, and then both act on one patch.
    SnowSimulationHelper::MeltCellRadially(battle.SnowGrid[static_cast<size_t>(end)]->SnowLevel, setup.Grid);
    SnowSimulationHelper::MeltStartCell(entrancePatch.SnowLevel, setup.Grid);

    // If the end is the only ground cell there is nothing to pick from, and PickFreeCell would
    // divide by zero.
    if (freeCells.Length() > 0) {
        SpawnKeyGems(battle, view, freeCells, setup, field, offset);
        // Has to run before the single gems: it clears the loot point list, and SpawnSingleGemDrop
        // appends to it.
        SpawnLootPoints(battle, view, ui.GemsGeneration(), freeCells, setup, field, offset);
        SpawnSingleGemDrop(battle, view, freeCells, setup, field, offset);
    }
    freeCells.Dispose();

    // One table is kept for the whole field. All patches are built with the same resolution and
    // size, so the entrance's vertices can stand for the rest.
    battle.SnowVertexWeights =
        SnowSimulationHelper::BuildVertexWeights(entrancePatch.Vertices, setup.Grid, setup.Size);
    // Persistent memory, because the patches' links go on pointing at these two values, no snow
    // and full snow, after this method has returned.
    battle.BaseSnowLevels = MemoryHelper::Persistent<uint16_t>(2);
    battle.BaseSnowLevels[0] = 0;
    battle.BaseSnowLevels[1] = SnowSimulationHelper::FullSnow;
    const std::array<SnowLevelLink, 2> defaultLevels = {&battle.BaseSnowLevels[0], &battle.BaseSnowLevels[1]};

    // Steps in the flat index, in the same order as NeighbourDirections; the loop checks bounds
    // with one table and reads with the other, so they must agree. With a width of 4, cell 5 has
    // the neighbours 9, 10, 6, 2, 1, 0, 4 and 8.
    const std::array<int, 8> offsets = {width, width + 1, 1, 1 - width, -width, -width - 1, -1, width - 1};
    for (int cell = 0; cell < cellCount; ++cell) {
        SnowGrid* patch = battle.SnowGrid[static_cast<size_t>(cell)].get();
        if (patch == nullptr) continue;
        const glm::ivec2 coord = Field::Unflatten(cell, field);
        std::array<SnowLevelLink, 8> neighbours{};
        for (int d = 0; d < 8; ++d) {
            const glm::ivec2 next = coord + SnowSimulationHelper::NeighbourDirections[static_cast<size_t>(d)];
            // Tested on coordinates, because a flat index wraps round: in a field 4 wide, the step
            // right from cell 3 gives 4, a valid index but the first cell of the next row.
            if (!InBounds(next, field)) continue;
            const int neighbour = cell + offsets[static_cast<size_t>(d)];
            // A pointer into the neighbour's own levels, not a copy, so later melting there is
            // visible across the border. It also means a patch must not be freed while its
            // neighbours are still in use. Empty neighbours stay null.
            if (const SnowGrid* other = battle.SnowGrid[static_cast<size_t>(neighbour)].get())
                neighbours[static_cast<size_t>(d)] = other->SnowLevel.GetUnsafePtr();
        }
        patch->BoundsLinks =
            MemoryHelper::Persistent<SnowLevelLink>(SnowSimulationHelper::RingCellCount(setup.Grid));
        SnowSimulationHelper::BuildBoundsLinks(patch->BoundsLinks, defaultLevels, setup.Grid, neighbours);
        // Puts each new patch on the touched list, not just the two that were melted above.
        battle.TouchedSnowGrids.Add(cell);
    }
    // Has to come after the loop, which allocates and fills the entrance's links; this call then
    // works over them with the zero level.
    SnowSimulationHelper::FillStartLevels(entrancePatch.BoundsLinks, setup.Grid, defaultLevels[0]);

    const float w = static_cast<float>(width);
    SpawnWalls(battle.SnowGrid, entrance, offsets, field,
               {setup.Size.x * w * 0.5f, 0.0f, setup.Size.y * w * 0.5f}, offset,
               {setup.Size.x, 0.0f, setup.Size.y}, setup.Size, setup.Height.y, view.Walls, view.WallRocks);

    return CellCentre(setup, width, Field::Unflatten(end, field), offset);
}

// ---- Gems --------------------------------------------------------------------------------------------

void LevelBuilder::SpawnKeyGems(BattleState& battleState, LevelViewState& viewState,
                                const Engine::JobList<int32_t>& freeCells, const SnowMeltingSetup& setup,
                                glm::ivec2 grid, glm::vec3 fieldOffset) {
    battleState.KeyGemsLoot.Clear();
    // One gem for each key the level asks for, so the level can be completed only if all of them
    // are collected.
    for (int i = 0; i < battleState.KeyGemsCondition; ++i) {
        const glm::vec3 centre = CellCentre(setup, grid.x, PickFreeCell(freeCells, grid.x), fieldOffset);
        // A random point within 0.4 of the cell's size from its centre: with a size of 10 that is
        // at most 4, and the cell's edge is 5 away, so the gem stays inside its cell.
        const glm::vec2 p = Engine::Random::InsideUnitCircle();
        battleState.KeyGemsLoot.Add(
            {p.x * setup.Size.x * 0.4f + centre.x, 0.0f, p.y * setup.Size.y * 0.4f + centre.z});
    }
    // Key gems lie flat under the snow until the player melts down to them.
    const glm::quat lying = Engine::Math::EulerToQuaternion({-90.0f, 0.0f, 0.0f});
    // The objects are made in the order of the positions, because a pickup removes from both lists
    // by one index.
    for (const glm::vec3 point : battleState.KeyGemsLoot) {
        Engine::Transform* gem = TakeFromPool<FlyingKeysRoot>(true);
        if (gem == nullptr) continue;
        gem->SetPositionAndRotation(point, lying);
        gem->GetGameObject().SetActive(true);
        viewState.KeyGems.emplace_back(gem);
    }
}

void LevelBuilder::SpawnLootPoints(BattleState& battleState, LevelViewState& viewState,
                                   const GemsGenerationParams& generationParams,
                                   const Engine::JobList<int32_t>& freeCells, const SnowMeltingSetup& setup,
                                   glm::ivec2 grid, glm::vec3 fieldOffset) {
    battleState.PersistentLootPoints.Clear();
    // The upper bound of an integer draw is exclusive, so the largest number of heaps is MaxHeaps
    // - 1. The same goes for the gems in a heap below.
    const int heaps = Engine::Random::Range(MinHeaps, MaxHeaps);
    const float w = static_cast<float>(grid.x);
    for (int i = 0; i < heaps; ++i) {
        const glm::ivec2 cell = PickFreeCell(freeCells, grid.x);
        const glm::vec2 p = Engine::Random::InsideUnitCircle();
        const int amount = Engine::Random::Range(MinHeapGems, MaxHeapGems);
        LootPoint heap;
        // Subtracting (w - 0.5) halves instead of w moves the heap a quarter cell up both axes
        // from CellCentre. With a size of 10 the shift is 2.5 and the random part at most 2.5
        // either way, so a heap lies 0 to 5 from the patch centre on each axis.
        heap.Center = {p.x * setup.Size.x * 0.25f + setup.Size.x * static_cast<float>(cell.x) -
                           (w - 0.5f) * setup.Size.x * 0.5f + fieldOffset.x,
                       p.y * setup.Size.y * 0.25f + setup.Size.y * static_cast<float>(cell.y) -
                           (w - 0.5f) * setup.Size.y * 0.5f + fieldOffset.z};
        heap.UseRadiusSq = HeapUseRadiusSq;
        heap.Currency = CurrencyType::Gems;
        heap.Amount = heap.Capacity = amount;
        battleState.PersistentLootPoints.Add(heap);
    }

    Engine::JobHandle last;
    const int first = battleState.PersistentLootPoints.Length() - heaps;
    for (int i = first; i < battleState.PersistentLootPoints.Length(); ++i) {
        const LootPoint& heap = battleState.PersistentLootPoints[i];
        Engine::TransformBatch batch;
        // Each call takes the previous job handle and returns its own, which chains the heaps'
        // jobs; that is why only the last handle is sent on for completion.
        last = View::LootPointView::SpawnGemsLoot(generationParams, heap.Capacity,
                                                  {heap.Center.x, 0.0f, heap.Center.y}, batch, last);
        viewState.LootPointsHolder.push_back(batch);
    }
    ChannelBus<Events::CompleteJobAtFrameStartEvent>::Channel += Events::CompleteJobAtFrameStartEvent(last);
}

void LevelBuilder::SpawnSingleGemDrop(BattleState& battleState, LevelViewState& viewState,
                                      const Engine::JobList<int32_t>& freeCells,
                                      const SnowMeltingSetup& setup, glm::ivec2 grid, glm::vec3 fieldOffset) {
    const int n = freeCells.Length();
    // Scales with the free cells, from 4 up to just under 12 gems per cell on average: 10 cells
    // give 40 to 119 gems.
    const int count = Engine::Random::Range(4 * n, 12 * n);
    const float w = static_cast<float>(grid.x);
    // Marks where the heaps end. The second loop starts here, so each gem's batch is pushed at the
    // same place in the view's list as its loot point has in the battle state.
    const int first = battleState.PersistentLootPoints.Length();
    for (int i = 0; i < count; ++i) {
        const glm::ivec2 cell = PickFreeCell(freeCells, grid.x);
        const float u = Engine::Random::Value();
        const float v = Engine::Random::Value();
        LootPoint gem;
        // Spread over a square, with the same quarter-cell shift as the heaps. With a size of 10,
        // the random part is within 1.925 of the shifted centre at 2.5, so a gem lies between
        // 0.575 and 4.425 from the patch centre on each axis.
        gem.Center = {setup.Size.x * 0.385f * (u - 0.5f) + setup.Size.x * static_cast<float>(cell.x) -
                          (w - 0.5f) * setup.Size.x * 0.5f + fieldOffset.x,
                      setup.Size.y * 0.385f * (v - 0.5f) + setup.Size.y * static_cast<float>(cell.y) -
                          (w - 0.5f) * setup.Size.y * 0.5f + fieldOffset.z};
        gem.UseRadiusSq = SingleGemUseRadiusSq;
        gem.Currency = CurrencyType::Gems;
        gem.Amount = gem.Capacity = 1;
        battleState.PersistentLootPoints.Add(gem);
    }
    for (int i = first; i < battleState.PersistentLootPoints.Length(); ++i) {
        const glm::vec2 centre = battleState.PersistentLootPoints[i].Center;
        const glm::quat rotation = Engine::Random::Rotation();
        // Every loot point owns a batch, even when its gem could not be made, so indices stay aligned.
        Engine::TransformBatch batch(1, 1);
        if (Engine::Transform* gem = TakeFromPool<FlyingBaseGemRoot>(false)) {
            gem->GetGameObject().SetActive(true);
            gem->SetPositionAndRotation({centre.x, 0.0f, centre.y}, rotation);
            batch.Add(gem);
        }
        viewState.LootPointsHolder.push_back(batch);
    }
}

// ---- Walls -------------------------------------------------------------------------------------------

void LevelBuilder::SpawnWalls(std::span<const std::unique_ptr<SnowGrid>> grid, int startId,
                              std::span<const int, 8> neighbourOffsets, glm::ivec2 gridSize,
                              glm::vec3 halfOffset, glm::vec3 startOffset, glm::vec3 size, glm::vec2 cellSize,
                              float snowHeight, Engine::TransformBatch& wallsHolder,
                              Engine::TransformBatch& /*rocksHolder*/) {
    const float h = snowHeight;
    // From the patch centre to the middle of each side, raised to the snow's height, in the order
    // up, right, down, left that the loop below counts in.
    const std::array<glm::vec3, 4> sideOffsets = {
        glm::vec3(0.0f, h, cellSize.y * 0.5f), glm::vec3(cellSize.x * 0.5f, h, 0.0f),
        glm::vec3(0.0f, h, -cellSize.y * 0.5f), glm::vec3(-cellSize.x * 0.5f, h, 0.0f)};
    std::array<glm::quat, 4> rotations{};
    const glm::quat upright = Engine::Math::AngleAxis(-90.0f, {1.0f, 0.0f, 0.0f});
    for (int i = 0; i < 4; ++i)
        rotations[static_cast<size_t>(i)] =
            Engine::Math::AngleAxis(-90.0f * static_cast<float>(i), {0.0f, 1.0f, 0.0f}) * upright;
    const auto hasPatch = [&](int index) { return grid[static_cast<size_t>(index)] != nullptr; };

    for (int cell = 0; cell < gridSize.x * gridSize.y; ++cell) {
        const glm::ivec2 coord = Field::Unflatten(cell, gridSize);
        for (int i = 0; i < 4; ++i) {
            const int direction = 2 * i;  // up, right, down, left in the 8-direction table
            const glm::ivec2 next =
                coord + SnowSimulationHelper::NeighbourDirections[static_cast<size_t>(direction)];
            const int nextIndex = cell + neighbourOffsets[static_cast<size_t>(direction)];
            const bool inside = InBounds(next, gridSize);
            // Each border gets one wall. A patch places walls only along the field's outer edge;
            // between a patch and an empty cell the empty one places it. With a width of 4, patch
            // 5 and empty cell 6, cell 5 skips its right side and cell 6 builds on its left. The
            // inside test comes first because nextIndex may lie outside the grid.
            const bool wall = hasPatch(cell) ? !inside : inside && hasPatch(nextIndex);
            if (!wall) continue;
            // The one gap in the fence: the entrance's lower side, seen from either cell.
            if (i == 2 && cell == startId) continue;
            // No ground lies below the entrance's row, so the cell under it is empty or outside
            // the field. With a width of 4, entrance 5 would be closed by empty cell 1 looking up,
            // which this line stops; entrance 2 would close itself, which the line above stops.
            if (i == 0 && nextIndex == startId) continue;

            Engine::Transform* piece = TakeFromPool<WallModule>(false);
            if (piece == nullptr) continue;
            piece->GetGameObject().SetActive(true);
            // The same sum as in CellCentre, so the side offsets start from the patch's own
            // centre.
            const glm::vec3 position(size.x * static_cast<float>(coord.x) - halfOffset.x + startOffset.x,
                                     size.y * 0.0f - halfOffset.y + startOffset.y,
                                     size.z * static_cast<float>(coord.y) - halfOffset.z + startOffset.z);
            piece->SetPositionAndRotation(position + sideOffsets[static_cast<size_t>(i)],
                                          rotations[static_cast<size_t>(i)]);
            wallsHolder.Add(piece);
        }
    }
}

// ---- Camp --------------------------------------------------------------------------------------------

void LevelBuilder::SpawnExhanger(GlobalState& state, int id, glm::vec3 position) {
    const ExchangerDescriptionBase* description = state.DbManager().ExchangerDb().Find(id);
    // An unknown id or a missing template ends the call before the battle state is touched, so no
    // exchanger can be used without having a model. Shops and sleep points do the same.
    if (description == nullptr) return;
    const View::ExchangerView* model = description->ExchangerView().Get();
    if (model == nullptr) return;
    const glm::vec3 playerPoint = model->LocalPlayerPointOffset();
    Exchanger exchanger;
    // The spot where the player has to stand, in the ground plane, not the object's own place. An
    // object at x 10, z 5 with a player offset of z -2 is used from (10, 3).
    exchanger.Position = {playerPoint.x + position.x, playerPoint.z + position.z};
    exchanger.UseRadiusSq = description->UseRadius() * description->UseRadius();
    exchanger.DbId = id;
    state.BattleState.Exchangers.Add(exchanger);

    Engine::GameObject* object = Spawn(description->ExchangerView(), position);
    auto* view = object->GetComponent<View::ExchangerView>();
    view->Init(state.BattleState);
    state.LevelViewState.ExchangerViews.emplace_back(view);
    SpawnExchangerWorldUI(state, description->BuildData(state.DbManager().UIDb()),
                          position + model->LocalWorldUIOffset(), state.LevelViewState.ExchangersUI);
}

void LevelBuilder::SpawnShop(GlobalState& state, int id, glm::vec3 position) {
    const ShopDescription* description = state.DbManager().ShopDb().Find(id);
    if (description == nullptr) return;
    const View::ShopView* model = description->View().Get();
    if (model == nullptr) return;
    const glm::vec3 playerPoint = model->LocalPlayerPointOffset();
    Shop shop;
    shop.Type = description->Type();
    shop.Position = {playerPoint.x + position.x, playerPoint.z + position.z};
    shop.UseRadiusSq = description->UseRadius() * description->UseRadius();
    state.BattleState.Shops.Add(shop);

    Engine::GameObject* object = Spawn(description->View(), position);
    state.LevelViewState.ShopViews.emplace_back(object->GetComponent<View::ShopView>());
    // Shop labels go into the exchangers' list. SpawnField spawns the exchangers first, so the
    // shops' labels follow theirs, and an index into this list is not a shop index.
    SpawnExchangerWorldUI(state, description->BuildUIData(), position + model->LocalWorldUIOffset(),
                          state.LevelViewState.ExchangersUI);
}

void LevelBuilder::SpawnSleepPoint(GlobalState& state, int id, glm::vec3 position) {
    const SleepPointDescription* description = state.DbManager().SleepPlaceDb().Find(id);
    if (description == nullptr) return;
    const View::SleepPointView* model = description->View().Get();
    if (model == nullptr) return;
    SleepPoint point;
    // Keeps all three coordinates, height included, unlike the ground-plane positions of
    // exchangers and shops.
    point.Position = position + model->LocalPlayerPointOffset();
    point.UseRadiusSq = description->UseRadius() * description->UseRadius();
    state.BattleState.SleepPoints.Add(point);

    Engine::GameObject* object = Spawn(description->View(), position);
    state.LevelViewState.SleepPointViews.emplace_back(object->GetComponent<View::SleepPointView>());
    SpawnExchangerWorldUI(state, description->BuildUIData(), position + model->LocalWorldUIOffset(),
                          state.LevelViewState.SleepPointsUI);
}

void LevelBuilder::SpawnExchangerWorldUI(GlobalState& state, const View::ExchangerUIInfo& info,
                                         glm::vec3 position,
                                         std::vector<Engine::Ref<View::ExchangerWorldUI>>& list) {
    Engine::GameObject* object = Spawn(state.DbManager().UIDb().ExchangerUI(), position);
    // Without a label template the list simply gets no entry, and the exchanger, shop or sleep
    // point that asked for it works without a label.
    if (object == nullptr) return;
    auto* label = object->GetComponent<View::ExchangerWorldUI>();
    label->Setup(position, info, state.LevelViewState.DefaultBlock, nullptr);
    list.emplace_back(label);
}

void LevelBuilder::SpawnLevelCondition(GlobalState& state, glm::vec3 position) {
    LevelViewState& view = state.LevelViewState;
    if (Engine::GameObject* object = Spawn(state.DbManager().UIDb().TeleportView(), position)) {
        auto* teleport = object->GetComponent<View::LevelEndTeleportView>();
        teleport->Init();
        view.TeleportView = teleport;
    }
    // The first level effect is not spawned but already exists; it is moved over the end point and
    // keeps its own height. It may be gone by now, hence the second check.
    if (!view.LevelEffects.empty()) {
        if (Engine::ParticleSystem* effect = view.LevelEffects.front().Get()) {
            Engine::Transform& t = effect->GetTransform();
            t.SetPosition({position.x, t.Position().y, position.z});
        }
    }
}

void LevelBuilder::SpawnSnowArrow(GlobalState& state, glm::vec3 position) {
    // If the template is missing, SnowArrowUI keeps the value it had.
    if (Engine::GameObject* object = Spawn(state.DbManager().UIDb().SnowArrowUI(), position))
        state.LevelViewState.SnowArrowUI = &object->GetTransform();
}

}  // namespace Tessel::Pellow::Systems
