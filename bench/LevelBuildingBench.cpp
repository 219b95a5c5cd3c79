// Building one level of the largest field (7 x 7 patches) from the shipped configuration: the
// generator, the patch meshes and links, walls, key gems, loot heaps with their placement jobs
// (waited for inside the measurement) and the camp. The clearing of the level between iterations
// is not measured. On the main thread alone and on every hardware thread.
//
//   build/<dir>/bench/LevelBuildingBench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench/BenchSupport.h"
#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/base/Random.h"
#include "engine/gfx/Camera.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/jobs/Memory.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"
#include "game/GlobalState.h"
#include "game/db/DbLoader.h"
#include "game/db/DbManager.h"
#include "game/events/LevelProgressAnalyticEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/frame/FinalizeJobAtNewFrameSystem.h"
#include "game/systems/level/LevelBuilder.h"
#include "game/systems/level/LifeCycleSystem.h"
#include "game/ui/UIComponents.h"
#include "game/view/ViewComponents.h"

namespace {

using namespace Tessel::Pellow;
using Systems::FinalizeJobAtNewFrameSystem;
using Systems::LevelBuilder;
using Systems::LifeCycleSystem;

// Everything before the loop is set-up and stays out of the time. The library may call this
// function several times while it settles the iteration count, so each call brings up its own
// scheduler, scene and configuration.
void SpawnLargestField(benchmark::State& bench, int workers) {
    Engine::JobScheduler::Init(workers);
    RegisterGameComponents();
    View::RegisterViewComponents();
    UI::RegisterUIComponents();
    if (!Engine::AssetRoot::SetRoot(Bench::AssetsDir())) {
        bench.SkipWithError("no asset folder");
        Engine::JobScheduler::Shutdown();
        return;
    }
    {
        // The inner scope makes the state, configuration and scene go away before the scheduler is
        // shut down below it.
        Engine::Scene scene;
        Engine::PrefabLoader prefabs(scene);
        Engine::Problems problems;
        std::unique_ptr<DbManager> db = DbLoader::LoadConfiguration(scene, prefabs, problems);
        if (db == nullptr) {
            bench.SkipWithError(problems.ToString().c_str());
            return;
        }
        auto& camera = scene.CreateGameObject("Camera").AddComponent<Engine::Gfx::Camera>();
        GlobalState state(&camera, nullptr, *db, nullptr, nullptr);
        db->Init();
        state.BattleState.PlayerBag =
            Engine::JobList<Systems::CurrencyType>(70, Engine::Allocator::Persistent);
        // Seeded once per call, not per iteration: successive iterations draw different random
        // numbers, but each call starts from the same seeds.
        Engine::Random::InitState(11);
        Engine::SeedGuids(11);

        for (auto _ : bench) {
            // Levels count from zero here, so 4 is the fifth level, the first with a 7 x 7 field.
            state.BattleState.IslandId = 4;
            LevelBuilder::SpawnField(state, 4);
            // Without this wait, a run with workers could stop the clock while placement jobs are
            // still pending, and the teardown would start under them.
            FinalizeJobAtNewFrameSystem::CompleteQueuedJobs();
            benchmark::ClobberMemory();

            bench.PauseTiming();
            // No frame loop runs here to drain this channel, so it is emptied by hand between
            // levels.
            Framework::ChannelHelper::Flush(
                Framework::ChannelBus<Events::LevelProgressAnalyticEvent>::Channel);
            LifeCycleSystem::ClearFieldRelativeEvens();
            LifeCycleSystem::ClearBattleState(state.BattleState);
            LifeCycleSystem::ClearViewState(state.LevelViewState);
            // Garbage holds handles, not owners: an object that is already gone yields null and is
            // skipped.
            for (const auto& object : state.LevelViewState.Garbage)
                if (Engine::GameObject* live = object.Get()) scene.Destroy(live);
            state.LevelViewState.Garbage.clear();
            // Carries out the destructions requested above, so that old levels don't pile up in
            // the scene and slow later iterations.
            scene.FlushDestroyed();
            Engine::Memory::EndFrame();
            bench.ResumeTiming();
        }
        // No job may still be running when the state's containers are released.
        Engine::JobScheduler::CompleteAll();
        state.Dispose();
    }
    Engine::JobScheduler::Shutdown();
}

}  // namespace

BENCHMARK_CAPTURE(SpawnLargestField, MainThread, 0)->Unit(benchmark::kMillisecond);
// The CPU column counts the main thread only, so compare the two cases by wall time.
BENCHMARK_CAPTURE(SpawnLargestField, AllThreads, -1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
