// One frame of snow melting on the largest field (7 x 7 patches) with the flame inside it: the
// upload of last frame's heights, the melting under the three flame lines and the vertex jobs,
// waited for inside the frame. Full refresh (every patch) against incremental (only the patches the
// flame changed and their neighbours), on the main thread alone and on every hardware thread.
//
//   build/<dir>/bench/SnowMeltingBench
#include <benchmark/benchmark.h>

#include "engine/jobs/JobScheduler.h"
#include "engine/jobs/Memory.h"
#include "game/systems/snow/SnowMeltingSystem.h"
#include "tests/game/systems/snow/SnowFieldFixture.h"

namespace {

using Tessel::Pellow::Systems::SnowMeltingSetup;
using Tessel::Pellow::Systems::SnowMeltingSystem;
using Mode = SnowMeltingSystem::RefreshMode;

// The shipped patch shape: 8 x 8 snow cells on a 4-unit patch, 17 x 17 vertices.
SnowMeltingSetup ShippedSetup() {
    SnowMeltingSetup setup;
    setup.Grid = {8, 8};
    setup.Height = {0.0f, 0.6f};
    setup.Size = {4.0f, 4.0f};
    setup.GridResolution = 17;
    return setup;
}

void SnowMeltingFrame(benchmark::State& state, Mode mode, int workers) {
    Engine::JobScheduler::Init(workers);
    {
        Tessel::Pellow::Systems::Testing::TestSnowField field(ShippedSetup(), {7, 7});
        // So slow that the flame still finds snow after millions of frames: every frame melts.
        field.Battle.MeltingParams[0] = {0.0001f, 0.0f, 3.5f};
        // From the centre patch towards +x, into its right-hand neighbour.
        field.Aim({0.5f, 0.5f, 0.3f}, {1.0f, 0.0f, 0.0f});
        auto frame = [&] {
            SnowMeltingSystem::ApplyModifiedCells(field.Battle);
            SnowMeltingSystem::TrackMeltingProcess(field.Battle, field.Setup, 1.0f / 60.0f);
            SnowMeltingSystem::BuildMeltingTaskGraph(field.Battle, field.Setup, mode).Complete();
            Engine::Memory::EndFrame();
        };
        frame();  // the level's first, full refresh
        for (auto _ : state)
            frame();
        state.counters["patches"] = field.Battle.UpdatedSnowGrids.Length();
    }
    Engine::JobScheduler::Shutdown();
}

BENCHMARK_CAPTURE(SnowMeltingFrame, Full / MainThread, Mode::Full, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SnowMeltingFrame, Incremental / MainThread, Mode::Incremental, 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SnowMeltingFrame, Full / AllWorkers, Mode::Full, -1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SnowMeltingFrame, Incremental / AllWorkers, Mode::Incremental, -1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
