/*
 * Builds a GlobalState from the shipped configuration and checks the memory it holds between
 * construction and Dispose. The fixture loads the database first and only then counts the live
 * persistent allocations, so what the configuration itself holds is already part of the baseline.
 * The first test compares container capacities, lengths and starting values right after
 * construction. The second adds buffers the constructor does not make, disposes the state twice
 * and expects the count to return to the baseline both times.
 */
#include "game/GlobalState.h"

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/jobs/Memory.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "game/db/DbLoader.h"
#include "game/db/DbManager.h"

using namespace Tessel::Pellow;

namespace {

// Members are destroyed in reverse order, so the database goes before the prefab loader and the
// scene it was loaded through. Keep _scene above _prefabs, because the loader is constructed with
// a reference to it.
class GlobalStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root has to be set before the loader runs, since the configuration is named by paths
        // relative to the asset folder.
        Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets");
        _db = DbLoader::LoadConfiguration(_scene, _prefabs, _problems);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can
        // dereference _db without checking it again.
        ASSERT_NE(_db, nullptr) << _problems.ToString();
        // Taken after loading on purpose: a count from before it would blame the state for any
        // persistent allocation the database still holds.
        _baseline = Engine::Memory::LiveAllocations(Engine::Allocator::Persistent);
    }

    Engine::Scene _scene;
    Engine::PrefabLoader _prefabs{_scene};
    Engine::Problems _problems;
    std::unique_ptr<DbManager> _db;
    int _baseline = 0;
};

TEST_F(GlobalStateTest, ConstructionMakesEveryLongLivedContainerOnce) {
    // Only the database carries content here; the other four arguments are empty braces.
    GlobalState state({}, {}, *_db, {}, {});
    const Systems::BattleState& battle = state.BattleState;
    const Systems::LevelViewState& view = state.LevelViewState;

    EXPECT_EQ(battle.ProcessSpeedMultiplier, 1.0f);
    EXPECT_EQ(battle.LootCollectDuration, 0.35f);
    EXPECT_FALSE(battle.ActiveShop.HasValue);
    ASSERT_NE(battle.ActiveProcessData, nullptr);

    // One row per container. Name is printed on a mismatch, because all rows share a single
    // assertion and the line number alone would not tell which one failed.
    struct Sized {
        const char* Name;
        int Actual;
        int Expected;
    };
    // Lists are compared by capacity, so a list that reserves more than the table says fails just
    // like one that reserves less. Fixed arrays are compared by length. The two purchase arrays
    // take their expected length from the boost and gun tables, so adding a gun to the assets
    // needs no edit here.
    const Sized lists[] = {
        {"Exchangers", battle.Exchangers.Capacity(), 2},
        {"SleepPoints", battle.SleepPoints.Capacity(), 1},
        {"Shops", battle.Shops.Capacity(), 2},
        {"KeyGemsLoot", battle.KeyGemsLoot.Capacity(), 8},
        {"FireStartPositions", battle.FireStartPositions.Capacity(), 1},
        {"FireDirections", battle.FireDirections.Capacity(), 1},
        {"ResourceMachines", battle.ResourceMachines.Capacity(), 4},
        {"PersistentLootPoints", battle.PersistentLootPoints.Capacity(), 4},
        {"ResourceMachineProcesses", battle.ResourceMachineProcesses.Capacity(), 2},
        {"TouchedSnowGrids", battle.TouchedSnowGrids.Capacity(), 1},
        {"UpdatedSnowGrids", battle.UpdatedSnowGrids.Capacity(), 1},
        {"FlyingMoney.Data", view.FlyingMoney.Data.Capacity(), 1},
        {"FlyingMoney.Roots", view.FlyingMoney.Roots.Capacity(), 64},
        {"FlyingGears.Data", view.FlyingGears.Data.Capacity(), 1},
        {"FlyingGears.Roots", view.FlyingGears.Roots.Capacity(), 64},
        {"FlyingKeys.Data", view.FlyingKeys.Data.Capacity(), 10},
        {"FlyingKeys.Roots", view.FlyingKeys.Roots.Capacity(), 10},
        {"PlayRequests", view.PlayRequests.Capacity(), 2},
        {"BagAnimationData", view.BagAnimationData.Capacity(), 128},  // as many as the items it moves
        {"BagAnimationItems", view.BagAnimationItems.Capacity(), 128},
        {"BagExchangeGems.Data", view.BagExchangeGems.Data.Capacity(), 64},
        {"BagExchangeGems.Transforms", view.BagExchangeGems.Transforms.Capacity(), 64},
        {"BagExchangeMoney.Data", view.BagExchangeMoney.Data.Capacity(), 64},
        {"BagExchangeMoney.Transforms", view.BagExchangeMoney.Transforms.Capacity(), 64},
        {"AnimatedResourceToUIQueue", view.AnimatedResourceToUIQueue.Capacity(), 8},
        {"LevelEndKeysAnimationData", view.LevelEndKeysAnimationData.Capacity(), 8},
        {"LevelEndKeys", view.LevelEndKeys.Capacity(), 8},
        {"Walls", view.Walls.Capacity(), 164},
        {"WallRocks", view.WallRocks.Capacity(), 164},
        {"GpuMemoryCache", state.WorldRenderState.GpuMemoryCache.Capacity(), 4},
        // Arrays: their length.
        {"Resources", battle.Resources.Length(), 4},
        {"Player", battle.Player.Length(), 1},
        {"PlayerParams", battle.PlayerParams.Length(), 1},
        {"MeltingParams", battle.MeltingParams.Length(), 1},
        {"PlayerMovementInfo", battle.PlayerMovementInfo.Length(), 1},
        {"PurchasedBoosts", battle.PurchasedBoosts.Length(), _db->PlayerBoostDb().Length()},
        {"PurchasedGuns", battle.PurchasedGuns.Length(), _db->GunDb().Length()},
        {"CurrencyUICoords", view.CurrencyUICoords.Length(), 4},
        {"FrustumPlanes", state.WorldRenderState.FrustumPlanes.Length(), 6},
    };
    // A non-fatal check lets one run report every row that differs.
    for (const Sized& s : lists)
        EXPECT_EQ(s.Actual, s.Expected) << s.Name;

    // Transform batches are each moved by a single job.
    EXPECT_EQ(view.Walls.DesiredJobCount(), 1);
    EXPECT_EQ(view.FlyingMoney.Roots.DesiredJobCount(), 1);

    // Zero-filled: a level starts from no resources and nothing bought.
    for (int count : battle.Resources)
        EXPECT_EQ(count, 0);
    for (int bought : battle.PurchasedBoosts)
        EXPECT_EQ(bought, 0);
    for (int owned : battle.PurchasedGuns)
        EXPECT_EQ(owned, 0);
    // There is one set of player parameters and nothing has filled it yet, so the accessor must
    // reach a zeroed element.
    EXPECT_EQ(battle.ActivePlayerParamsPtr().MoveSpeed, 0.0f);

    state.Dispose();
}

TEST_F(GlobalStateTest, DisposeReleasesEveryBufferAndIsSafeTwice) {
    // Created outside the inner block so that the object outlives the state and can still be
    // queried after Dispose.
    Engine::GameObject& keyGem = _scene.CreateGameObject("KeyGem");
    {
        GlobalState state({}, {}, *_db, {}, {});
        // Containers the level adds later are released too.
        state.BattleState.PlayerBag =
            Engine::JobList<Systems::CurrencyType>(70, Engine::Allocator::Persistent);
        state.BattleState.SnowVertexWeights =
            Engine::JobArray<Systems::SnowVertexWeights>(9, Engine::Allocator::Persistent);
        auto grid = std::make_unique<Systems::SnowGrid>();
        grid->SnowLevel = Engine::JobArray<uint16_t>(4, Engine::Allocator::Persistent);
        // The null entry makes Dispose walk past an empty slot before it reaches the real grid
        // behind it, whose SnowLevel buffer still has to be released.
        state.BattleState.SnowGrid.push_back(nullptr);
        state.BattleState.SnowGrid.push_back(std::move(grid));
        state.LevelViewState.LootPointsHolder.emplace_back(30, 1);
        state.LevelViewState.LootPointsHolder.emplace_back();  // never created
        state.LevelViewState.KeyGems.push_back(&keyGem.GetTransform());
        // A streaming result points to a raw buffer of its own, so Dispose has two things to
        // release here: the list and the memory its element refers to.
        void* result = Engine::Memory::Allocate(16, 2, Engine::Allocator::Persistent);
        Engine::JobList<Systems::StreamingResult> results(1, Engine::Allocator::Persistent);
        results.Add({result, 7, 16});
        state.StreamingState.LoadedRequests[Systems::StreamingSource::Mesh] = results;
        // Guards the comparison below: if nothing above had allocated, returning to the baseline
        // would prove nothing.
        ASSERT_GT(Engine::Memory::LiveAllocations(Engine::Allocator::Persistent), _baseline);

        state.Dispose();

        // The local results is still in scope, so the drop has to come from Dispose. Equality
        // catches both directions: a leak leaves the count above the baseline, a double release
        // takes it below.
        EXPECT_EQ(Engine::Memory::LiveAllocations(Engine::Allocator::Persistent), _baseline);
        EXPECT_EQ(state.BattleState.ActiveProcessData, nullptr);
        EXPECT_TRUE(state.BattleState.SnowGrid.empty());
        EXPECT_TRUE(state.LevelViewState.LootPointsHolder.empty());
        // The handles must also read as not created, which shows that Dispose resets them and does
        // not merely free what they point to.
        EXPECT_FALSE(state.LevelViewState.Walls.IsCreated());
        EXPECT_FALSE(state.LevelViewState.FlyingKeys.Roots.IsCreated());
        EXPECT_TRUE(state.StreamingState.LoadedRequests.empty());
        // The lists only forget their views: the scene objects are the level's to destroy.
        EXPECT_TRUE(state.LevelViewState.KeyGems.empty());
        EXPECT_TRUE(keyGem.IsAlive());

        // The second call finds only null pointers, empty containers and reset handles, so it must
        // leave the count where it was.
        state.Dispose();
        EXPECT_EQ(Engine::Memory::LiveAllocations(Engine::Allocator::Persistent), _baseline);
    }
}

}  // namespace
