// One frame of snow melting on the largest field (7 x 7 patches; and the 15 x 15 stress field's full
// refresh, the one size that goes to the workers) with the flame inside it: the
// upload of last frame's heights, the melting under the three flame lines and the vertex jobs,
// waited for inside the frame. Full refresh (every patch) against incremental (only the patches the
// flame changed and the neighbours whose edge rings read a changed cell), on the main thread alone and
// with the default workers.
// Against this machine's memory bandwidth, measured here by streaming a buffer far larger than the
// caches: bytes_touched is what the frame's vertex refresh reads and writes, bandwidth_us the time
// the memory needs to move that much, x_bandwidth the frame's time over it.
//
//   build/<dir>/bench/SnowMeltingBench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/jobs/Memory.h"
#include "game/events/CompleteJobAtFrameStartEvent.h"
#include "game/events/EnableFlamerEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/snow/SnowMeltingSystem.h"
#include "tests/game/systems/snow/SnowFieldFixture.h"

namespace {

using Tessel::Pellow::Systems::SnowMeltingSetup;
using Tessel::Pellow::Systems::SnowMeltingSystem;
using Mode = SnowMeltingSystem::RefreshMode;

using Tessel::Pellow::Systems::Testing::ShippedSetup;

// Bytes per second the memory moves (reads plus writes) when copying a 128 MB buffer; the best of
// a few rounds, measured once per run.
double MemoryBandwidth() {
    static const double bandwidth = [] {
        constexpr size_t Bytes = size_t{128} << 20;
        std::vector<unsigned char> from(Bytes, 1), to(Bytes, 0);
        double best = 1e30;
        for (int round = 0; round < 5; ++round) {
            const double t0 = Bench::WallSeconds();
            std::memcpy(to.data(), from.data(), Bytes);
            benchmark::DoNotOptimize(to.data());
            best = std::min(best, Bench::WallSeconds() - t0);
        }
        return 2.0 * static_cast<double>(Bytes) / best;
    }();
    return bandwidth;
}

// The copy the bandwidth comes from, timed here on its own: its time is one 128 MB copy, and
// GB_per_s what the frames below are measured against.
void MemoryBandwidthBench(benchmark::State& state) {
    const double bandwidth = MemoryBandwidth();
    for (auto _ : state)
        state.SetIterationTime(2.0 * static_cast<double>(size_t{128} << 20) / bandwidth);
    state.counters["GB_per_s"] = bandwidth * 1e-9;
}
BENCHMARK(MemoryBandwidthBench)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What one patch's vertex refresh reads and writes: its vertices (read and written), weights,
// noise, levels and ring links.
double PatchBytes(const SnowMeltingSetup& setup) {
    const double vertices = static_cast<double>(setup.GridResolution) * setup.GridResolution;
    const double cells = static_cast<double>(setup.Grid.x) * setup.Grid.y;
    const double links = 2.0 * (setup.Grid.x + setup.Grid.y) + 4.0;
    return vertices * (2.0 * sizeof(Tessel::Pellow::Systems::SnowVertex) +
                       sizeof(Tessel::Pellow::Systems::SnowVertexWeights) + 1.0) +
           cells * 2.0 + links * sizeof(void*);
}

void SnowMeltingFrame(benchmark::State& state, Mode mode, int workers, int side = 7) {
    Engine::JobScheduler::Init(workers);
    {
        Tessel::Pellow::Systems::Testing::TestSnowField field(ShippedSetup(), {side, side});
        // So slow that every frame lowers a cell by the smallest step: the flame still finds snow
        // after MeltingFrames frames (65535 steps from full), so every timed frame melts.
        field.Battle.MeltingParams[0] = {0.0001f, 0.0f, 3.5f};
        // From the centre patch towards +x, into its right-hand neighbour.
        field.Aim({0.5f, 0.5f, 0.3f}, {1.0f, 0.0f, 0.0f});
        auto frame = [&] {
            SnowMeltingSystem::ApplyModifiedCells(field.Battle);
            SnowMeltingSystem::TrackMeltingProcess(field.Battle, field.Setup, 1.0f / 60.0f);
            SnowMeltingSystem::BuildMeltingTaskGraph(field.Battle, field.Setup, mode).Complete();
            // What the game's later systems do with the events the melting sends each frame; left
            // queued, millions of frames grow the queues and their copies join the timed frames.
            Tessel::Pellow::Framework::ChannelBus<
                Tessel::Pellow::Events::CompleteJobAtFrameStartEvent>::Channel.Events()
                .Clear();
            Tessel::Pellow::Framework::ChannelBus<Tessel::Pellow::Events::EnableFlamerEvent>::Channel.Events()
                .Clear();
            Engine::Memory::EndFrame();
        };
        frame();  // the level's first, full refresh
        const double t0 = Bench::WallSeconds();
        for (auto _ : state)
            frame();
        const double perFrame = (Bench::WallSeconds() - t0) / static_cast<double>(state.iterations());
        const int patches = field.Battle.UpdatedSnowGrids.Length();
        if (patches == 0) state.SkipWithError("the last frame refreshed no patch: the flame found no snow");
        const double bytes = patches * PatchBytes(field.Setup);
        const double bandwidthSeconds = bytes / MemoryBandwidth();
        state.counters["patches"] = patches;
        state.counters["workers"] = Engine::JobScheduler::WorkerCount();
        state.counters["bytes_touched"] = bytes;
        state.counters["bandwidth_us"] = bandwidthSeconds * 1e6;
        state.counters["x_bandwidth"] = perFrame / bandwidthSeconds;
    }
    Engine::JobScheduler::Shutdown();
}

// A fixed number of frames: left to the benchmark library, a fast frame runs so many times that
// the cells under the flame melt away and the last frames refresh nothing.
constexpr int MeltingFrames = 20000;

BENCHMARK_CAPTURE(SnowMeltingFrame, Full / MainThread, Mode::Full, 0)
    ->Iterations(MeltingFrames)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SnowMeltingFrame, Incremental / MainThread, Mode::Incremental, 0)
    ->Iterations(MeltingFrames)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SnowMeltingFrame, Full / Workers, Mode::Full, -1)
    ->Iterations(MeltingFrames)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SnowMeltingFrame, Incremental / Workers, Mode::Incremental, -1)
    ->Iterations(MeltingFrames)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
// The 15 x 15 stress field's full refresh: more vertices than run inline, so with workers it is
// the one parallel loop over the patches, the main thread taking pieces while it waits.
BENCHMARK_CAPTURE(SnowMeltingFrame, Full15x15 / MainThread, Mode::Full, 0, 15)
    ->Iterations(MeltingFrames)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SnowMeltingFrame, Full15x15 / Workers, Mode::Full, -1, 15)
    ->Iterations(MeltingFrames)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
