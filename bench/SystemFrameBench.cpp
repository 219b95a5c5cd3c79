// One frame of the whole game in steady play on the largest field (7 x 7 patches): the real game
// started headless from the shipped content, moved on to its fifth level through the next-level
// path, a finger on the joystick walking the figure from patch to patch over fresh snow with the
// flame melting ahead, and gold and gears flying to the HUD. Every timed frame is in play (the
// benchmark fails otherwise). Each iteration is one host frame (systems, component updates, frame
// clear; no drawing). Counters, per frame in microseconds:
//   frame_*       wall time of the frame on the main thread (p50, p99, mean)
//   main_cpu_*    CPU time of the main thread
//   all_cpu_*     CPU time of every thread of the process (the main thread and the workers)
//   sys_NN_*      each system's own mean time; upd_*: each component type's Update mean time
//                 (from 300 frames after the timed ones, since their clock reads cost time too)
//   refreshed     share of frames that refreshed at least one snow patch (the flame melted snow)
//   flights       share of frames with coins or gears in the air
// StandingStill: the figure stands at the level's start with the flame off, long after its smoke
// faded. Inline: no workers; Workers: the scheduler's default worker count.
//
//   build/<dir>/bench/SystemFrameBench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/scene/Scene.h"
#include "tests/integration/SteadyPlay.h"

namespace {

using namespace Tessel::Pellow;

struct UpdateTimes {
    std::vector<std::pair<const Engine::ComponentType*, double>> Entries;

    static void Add(void* context, const Engine::ComponentType& type, double seconds) {
        auto& entries = static_cast<UpdateTimes*>(context)->Entries;
        for (auto& [known, total] : entries)
            if (known == &type) {
                total += seconds;
                return;
            }
        entries.emplace_back(&type, seconds);
    }
};

void RunFrames(benchmark::State& bench, int workers, bool walk) {
    Testing::SteadyPlay play({.Workers = workers, .FlightEvery = walk ? 45 : 0, .Walk = walk});
    std::string error;
    if (!play.Start(&error)) {
        bench.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < (walk ? 240 : 600); ++i)  // warm-up: first melts, pools filled, smoke faded
        play.Frame();

    Bench::Samples frame, mainCpu, allCpu;
    const auto planned = static_cast<size_t>(bench.max_iterations);
    frame.Reserve(planned);
    mainCpu.Reserve(planned);
    allCpu.Reserve(planned);
    int notInPlay = 0, refreshed = 0, flights = 0;
    for (auto _ : bench) {
        const double wall0 = Bench::WallSeconds(), main0 = Bench::ThreadCpuSeconds(),
                     all0 = Bench::ProcessCpuSeconds();
        play.Frame();
        frame.Add(Bench::WallSeconds() - wall0);
        mainCpu.Add(Bench::ThreadCpuSeconds() - main0);
        allCpu.Add(Bench::ProcessCpuSeconds() - all0);
        const GlobalState& state = play.State();
        notInPlay += play.InPlay() ? 0 : 1;
        refreshed += state.BattleState.UpdatedSnowGrids.Length() > 0 ? 1 : 0;
        flights +=
            state.LevelViewState.FlyingMoney.Data.Length() + state.LevelViewState.FlyingGears.Data.Length() >
                    0
                ? 1
                : 0;
    }

    // The breakdown comes from frames after the timed ones: its clock reads around every system
    // and every component update (about 50 ns each) would otherwise be part of the frame time.
    const Systems::SystemList& systems = play.Game().Root()->GameSystems();
    std::vector<double> systemTimes;
    UpdateTimes updateTimes;
    updateTimes.Entries.reserve(64);
    systems.SetTimings(&systemTimes);
    Engine::Scene::SetUpdateTimingHook(&UpdateTimes::Add, &updateTimes);
    constexpr int ProfiledFrames = 300;
    for (int i = 0; i < ProfiledFrames; ++i) {
        play.Frame();
        notInPlay += play.InPlay() ? 0 : 1;
    }
    Engine::Scene::SetUpdateTimingHook(nullptr, nullptr);
    systems.SetTimings(nullptr);
    Engine::JobScheduler::CompleteAll();

    const double frames = static_cast<double>(bench.iterations());
    const double profiled = ProfiledFrames;
    for (int i = 0; i < systems.Count() && i < static_cast<int>(systemTimes.size()); ++i) {
        const auto& entry = systems.EntryAt(i);
        char name[96];
        std::snprintf(name, sizeof name, "sys_%02d_%.*s_us", entry.Position,
                      static_cast<int>(entry.Name.size()), entry.Name.data());
        bench.counters[name] = systemTimes[static_cast<size_t>(i)] * 1e6 / profiled;
    }
    for (const auto& [type, total] : updateTimes.Entries)
        bench.counters["upd_" + type->Name + "_us"] = total * 1e6 / profiled;
    frame.Report(bench, "frame");
    mainCpu.Report(bench, "main_cpu");
    allCpu.Report(bench, "all_cpu");
    bench.counters["workers"] = Engine::JobScheduler::WorkerCount();
    bench.counters["refreshed"] = refreshed / frames;
    bench.counters["flights"] = flights / frames;
    if (notInPlay > 0) {
        const std::string why = std::to_string(notInPlay) + " measured frames were not in play";
        bench.SkipWithError(why.c_str());
    }
    if (walk && refreshed == 0) bench.SkipWithError("no timed frame refreshed a snow patch");
}

void SteadyPlayFrame(benchmark::State& bench, int workers) {
    RunFrames(bench, workers, true);
}
void StandingStillFrame(benchmark::State& bench, int workers) {
    RunFrames(bench, workers, false);
}

}  // namespace

BENCHMARK_CAPTURE(SteadyPlayFrame, Inline, 0)->Unit(benchmark::kMicrosecond)->Iterations(1200)->UseRealTime();
BENCHMARK_CAPTURE(SteadyPlayFrame, Workers, -1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1200)
    ->UseRealTime();
BENCHMARK_CAPTURE(StandingStillFrame, Inline, 0)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600)
    ->UseRealTime();
BENCHMARK_CAPTURE(StandingStillFrame, Workers, -1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600)
    ->UseRealTime();

BENCHMARK_MAIN();
