/*
 * Builds the containers that the game's systems share and releases them together. The constructor
 * first stores the scene references and the configuration pointer, then hands BattleState and
 * LevelViewState to one fill function each, which assign lists, arrays and transform batches from
 * the Persistent allocator. BattleState also needs the configuration, since its purchase tables
 * are as long as the boost and gun databases. Dispose is the counterpart and has to be called
 * explicitly, because the class declares no destructor that would do it.
 */
#include "game/GlobalState.h"

#include "engine/jobs/Memory.h"
#include "game/db/DbManager.h"

namespace Tessel::Pellow {

namespace {

using Engine::Allocator;
using Engine::JobArray;
using Engine::JobList;
using Engine::TransformBatch;

constexpr Allocator Persistent = Allocator::Persistent;

// Arrays are made at their final length with zeroed elements, so code may index them at once;
// lists get only a starting capacity and hold nothing until something is added.
void FillBattleState(Systems::BattleState& battle, const DbManager& db) {
    battle.ProcessSpeedMultiplier = 1.0f;
    battle.LootCollectDuration = 0.35f;
    battle.Resources =
        JobArray<int32_t>(4, Persistent, Engine::ClearOption::ClearMemory, "BattleState.Resources");
    battle.Player =
        JobArray<Systems::Player>(1, Persistent, Engine::ClearOption::ClearMemory, "BattleState.Player");
    battle.PlayerParams = JobArray<Systems::PlayerParams>(1, Persistent, Engine::ClearOption::ClearMemory,
                                                          "BattleState.PlayerParams");
    battle.MeltingParams = JobArray<Systems::MeltingParams>(1, Persistent, Engine::ClearOption::ClearMemory,
                                                            "BattleState.MeltingParams");
    battle.PlayerMovementInfo = JobArray<glm::vec3>(1, Persistent, Engine::ClearOption::ClearMemory,
                                                    "BattleState.PlayerMovementInfo");
    battle.Exchangers = JobList<Systems::Exchanger>(2, Persistent, "BattleState.Exchangers");
    battle.SleepPoints = JobList<Systems::SleepPoint>(1, Persistent, "BattleState.SleepPoints");
    battle.Shops = JobList<Systems::Shop>(2, Persistent, "BattleState.Shops");
    battle.KeyGemsLoot = JobList<glm::vec3>(8, Persistent, "BattleState.KeyGemsLoot");
    battle.FireStartPositions = JobList<glm::vec3>(1, Persistent, "BattleState.FireStartPositions");
    battle.FireDirections = JobList<glm::vec3>(1, Persistent, "BattleState.FireDirections");
    battle.ResourceMachines =
        JobList<Systems::ResourceMachine>(4, Persistent, "BattleState.ResourceMachines");
    battle.PersistentLootPoints =
        JobList<Systems::LootPoint>(4, Persistent, "BattleState.PersistentLootPoints");
    battle.ResourceMachineProcesses =
        JobList<Systems::ResourceMachineProcess>(2, Persistent, "BattleState.ResourceMachineProcesses");
    battle.TouchedSnowGrids = JobList<int32_t>(1, Persistent, "BattleState.TouchedSnowGrids");
    battle.UpdatedSnowGrids = JobList<int32_t>(1, Persistent, "BattleState.UpdatedSnowGrids");
    // One zeroed slot for each boost in the database, and below for each gun: a GunDb of 5 entries
    // gives PurchasedGuns 5 slots. The lengths are taken here once, so an entry added to a
    // database later would have no slot.
    battle.PurchasedBoosts =
        JobArray<int32_t>(db.PlayerBoostDb().Length(), Persistent, Engine::ClearOption::ClearMemory,
                          "BattleState.PurchasedBoosts");
    battle.PurchasedGuns = JobArray<int32_t>(db.GunDb().Length(), Persistent,
                                             Engine::ClearOption::ClearMemory, "BattleState.PurchasedGuns");
    // A raw block rather than a typed container, sized in bytes by the constant in BattleState.
    // Nothing here asks for it to be cleared, so its contents must be written before they are
    // read.
    battle.ActiveProcessData = Engine::Memory::Allocate(Systems::BattleState::ActiveProcessDataBytesLength, 4,
                                                        Persistent, "BattleState.ActiveProcessData");
    battle.ActiveShop = Corvane::Core::Option<int32_t>::None;
}

// Transform batches are moved by one job each: they are small and several run side by side.
TransformBatch Batch(int capacity) {
    // The second argument is what fixes one job per batch; the batches of LevelViewState are all
    // made through this helper, so a change here reaches each of them.
    return TransformBatch(capacity, 1);
}

// The view lists (views, labels, key gems, loot batches, level objects, garbage) start empty.
void FillLevelViewState(Systems::LevelViewState& view) {
    // List and batch are sized apart: the list starts with room for one record and can grow, while
    // the batch has room for 64 transforms from the start.
    view.FlyingMoney = {JobList<Systems::FlyingCurrencyData>(1, Persistent, "LevelViewState.FlyingMoney"),
                        Batch(64)};
    view.FlyingGears = {JobList<Systems::FlyingCurrencyData>(1, Persistent, "LevelViewState.FlyingGears"),
                        Batch(64)};
    view.FlyingKeys = {JobList<Systems::FlyingCurrencyData>(10, Persistent, "LevelViewState.FlyingKeys"),
                       Batch(10)};
    view.PlayRequests = JobList<Systems::VfxPlayRequest>(2, Persistent, "LevelViewState.PlayRequests");
    // Room for as many flights as the items they move: a looted heap's first gems grew it in play.
    view.BagAnimationData =
        JobList<Systems::FlyingItemData>(128, Persistent, "LevelViewState.BagAnimationData");
    view.BagAnimationItems = Batch(128);
    view.BagExchangeGems = {
        JobList<Systems::BagExchangeItemData>(64, Persistent, "LevelViewState.BagExchangeGems"), Batch(64)};
    view.BagExchangeMoney = {
        JobList<Systems::BagExchangeItemData>(64, Persistent, "LevelViewState.BagExchangeMoney"), Batch(64)};
    view.AnimatedResourceToUIQueue =
        JobList<Systems::AnimatedResourceToUIData>(8, Persistent, "LevelViewState.AnimatedResourceToUIQueue");
    view.LevelEndKeysAnimationData =
        JobList<Systems::LevelEndKeyAnimationData>(8, Persistent, "LevelViewState.LevelEndKeysAnimationData");
    view.LevelEndKeys = Batch(8);
    view.CurrencyUICoords = JobArray<glm::vec3>(4, Persistent, Engine::ClearOption::ClearMemory,
                                                "LevelViewState.CurrencyUICoords");
    view.Walls = Batch(164);
    view.WallRocks = Batch(164);
}

}  // namespace

GlobalState::GlobalState(Engine::Ref<Engine::Gfx::Camera> camera, Engine::Ref<Engine::Transform> canvasRoot,
                         Tessel::Pellow::DbManager& dbManager, Engine::Ref<Engine::AudioSource> audioSource,
                         Engine::Ref<Engine::AudioSource> backgroundAudioSource)
    : _camera(camera),
      _canvasRoot(canvasRoot),
      _dbManager(&dbManager),
      _audioSource(audioSource),
      _backgroundAudioSource(backgroundAudioSource) {
    // The render and streaming states allocate in their own constructors; the other sub-states are
    // filled here, once, with the capacities the game loop is tuned for.
    FillBattleState(BattleState, dbManager);
    FillLevelViewState(LevelViewState);
}

// DbManager is only pointed to, not owned, yet its contents are released here too, so it must
// still exist when this runs. The pointer stays set afterwards, which means that a second call
// reaches DbManager::Dispose again and that one has to tolerate repetition as well.
void GlobalState::Dispose() {
    StreamingState.Dispose();
    WorldRenderState.Dispose();
    BattleState.Dispose();
    if (_dbManager != nullptr) _dbManager->Dispose();
    LevelViewState.Dispose();
}

}  // namespace Tessel::Pellow
