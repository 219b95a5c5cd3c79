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
//                 (from as many frames again after the timed ones: their clock reads cost time)
//   refreshed     share of frames that refreshed at least one snow patch (the flame melted snow)
//   flights       share of frames with coins or gears in the air
//   floor_*       main-thread CPU per frame, the fastest of five plays of the same frames (the game
//                 is deterministic): the game's own frame-to-frame spread, the machine's mostly out
//   probe_*       a fixed piece of work (a flame-sized fluid step) timed after each profiled frame:
//                 the machine's own spread on work that never changes
// The profiled frames also print what set the slowest ones apart (PELLOW_FRAME_LOG=<folder> writes
// them to <folder>/<benchmark>.csv, one row per frame).
// StandingStill: the figure stands at the level's start with the flame off, long after its smoke
// faded. Inline: no workers; Workers: the scheduler's default worker count.
//
//   build/<dir>/bench/SystemFrameBench
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/fx/FluidGrid.h"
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

// Page faults and context switches of the calling thread so far.
struct ThreadEvents {
    long MinorFaults = 0, MajorFaults = 0, Preempted = 0, Waited = 0;
    static ThreadEvents Now() {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return {usage.ru_minflt, usage.ru_majflt, usage.ru_nivcsw, usage.ru_nvcsw};
    }
};

// One profiled frame: its times, what the machine did to the main thread, how much the game had to
// do (patches refreshed, coins and gears in the air), and each system's and each update's own time.
struct FrameRecord {
    double Wall = 0, MainCpu = 0, AllCpu = 0;
    long MinorFaults = 0, MajorFaults = 0, Preempted = 0, Waited = 0;
    int Refreshed = 0, Flying = 0;
    double Probe = 0;           // the fixed work's time right after the frame
    std::vector<double> Parts;  // seconds, in the order of FrameLog::Names
};

// The per-frame record of the profiled frames, and what sets the slowest frames apart. With
// PELLOW_FRAME_LOG=<folder> each benchmark also writes its records there as <name>.csv.
class FrameLog {
public:
    std::vector<std::string> Names;
    std::vector<FrameRecord> Frames;

    void WriteCsv(const std::string& benchName) const {
        const char* folder = std::getenv("PELLOW_FRAME_LOG");
        if (folder == nullptr || *folder == '\0') return;
        std::string file = benchName;
        std::replace(file.begin(), file.end(), '/', '_');
        const std::filesystem::path path = std::filesystem::path(folder) / (file + ".csv");
        std::FILE* out = std::fopen(path.string().c_str(), "w");
        if (out == nullptr) {
            std::fprintf(stderr, "SystemFrameBench: cannot write %s\n", path.string().c_str());
            return;
        }
        std::fprintf(out,
                     "frame,wall_us,main_cpu_us,all_cpu_us,minor_faults,major_faults,preempted,"
                     "waited,refreshed,flying,probe_us");
        for (const std::string& name : Names)
            std::fprintf(out, ",%s", name.c_str());
        std::fprintf(out, "\n");
        for (size_t i = 0; i < Frames.size(); ++i) {
            const FrameRecord& f = Frames[i];
            std::fprintf(out, "%zu,%.2f,%.2f,%.2f,%ld,%ld,%ld,%ld,%d,%d,%.2f", i, f.Wall * 1e6,
                         f.MainCpu * 1e6, f.AllCpu * 1e6, f.MinorFaults, f.MajorFaults, f.Preempted, f.Waited,
                         f.Refreshed, f.Flying, f.Probe * 1e6);
            for (size_t k = 0; k < Names.size(); ++k)
                std::fprintf(out, ",%.2f", k < f.Parts.size() ? f.Parts[k] * 1e6 : 0.0);
            std::fprintf(out, "\n");
        }
        std::fclose(out);
    }

    // The frames above the 95th percentile of main-thread CPU time against the middle half: how
    // much longer they took, on the wall and on the CPU, how often the machine took the thread away
    // or faulted a page, and the parts that grew the most.
    void PrintSlowFrames(const std::string& benchName) const {
        if (Frames.size() < 40) return;
        std::vector<double> cpu;
        cpu.reserve(Frames.size());
        for (const FrameRecord& f : Frames)
            cpu.push_back(f.MainCpu);
        std::vector<double> sorted = cpu;
        std::sort(sorted.begin(), sorted.end());
        const double p25 = sorted[sorted.size() / 4], p75 = sorted[sorted.size() * 3 / 4],
                     p95 = sorted[sorted.size() * 95 / 100];
        struct Mean {
            double Sum = 0;
            int N = 0;
            void Add(double v) { Sum += v, ++N; }
            double Get() const { return N > 0 ? Sum / N : 0.0; }
        };
        Mean wallSlow, wallMid, cpuSlow, cpuMid, faultsSlow, faultsMid, preemptSlow, preemptMid,
            refreshedSlow, refreshedMid, flyingSlow, flyingMid, probeSlow, probeMid;
        std::vector<Mean> partSlow(Names.size()), partMid(Names.size());
        for (const FrameRecord& f : Frames) {
            const bool slow = f.MainCpu > p95, mid = f.MainCpu >= p25 && f.MainCpu <= p75;
            if (!slow && !mid) continue;
            (slow ? wallSlow : wallMid).Add(f.Wall * 1e6);
            (slow ? cpuSlow : cpuMid).Add(f.MainCpu * 1e6);
            (slow ? faultsSlow : faultsMid).Add(static_cast<double>(f.MinorFaults + f.MajorFaults));
            (slow ? preemptSlow : preemptMid).Add(static_cast<double>(f.Preempted));
            (slow ? refreshedSlow : refreshedMid).Add(f.Refreshed);
            (slow ? flyingSlow : flyingMid).Add(f.Flying);
            (slow ? probeSlow : probeMid).Add(f.Probe * 1e6);
            for (size_t k = 0; k < Names.size(); ++k)
                (slow ? partSlow : partMid)[k].Add(k < f.Parts.size() ? f.Parts[k] * 1e6 : 0.0);
        }
        std::vector<std::pair<double, size_t>> growth;
        for (size_t k = 0; k < Names.size(); ++k)
            growth.emplace_back(partSlow[k].Get() - partMid[k].Get(), k);
        std::sort(growth.begin(), growth.end(), std::greater<>());
        std::fprintf(
            stderr,
            "%s: %zu profiled frames; main CPU above p95 (%.1f us, %d frames) against the middle "
            "half: CPU %.1f / %.1f us, wall %.1f / %.1f us, faults %.2f / %.2f, preempted %.2f / "
            "%.2f, patches refreshed %.2f / %.2f, in the air %.1f / %.1f, fixed work %.1f / %.1f us; "
            "grew most:",
            benchName.c_str(), Frames.size(), p95 * 1e6, cpuSlow.N, cpuSlow.Get(), cpuMid.Get(),
            wallSlow.Get(), wallMid.Get(), faultsSlow.Get(), faultsMid.Get(), preemptSlow.Get(),
            preemptMid.Get(), refreshedSlow.Get(), refreshedMid.Get(), flyingSlow.Get(), flyingMid.Get(),
            probeSlow.Get(), probeMid.Get());
        for (size_t i = 0; i < growth.size() && i < 5; ++i) {
            const size_t k = growth[i].second;
            std::fprintf(stderr, " %s %.1f / %.1f", Names[k].c_str(), partSlow[k].Get(), partMid[k].Get());
        }
        std::fprintf(stderr, "\n");
    }
};

// The same work every frame, to tell the machine's slow moments from the game's: a fluid step of the
// flame's size fed by one steady source (its cost does not depend on what the game does). When it
// takes longer in the slow frames too, the machine was slower then, not the game's work larger.
class MachineProbe {
public:
    MachineProbe() : _grid(64, 64) {
        _settings.PressureIterations = 10;
        for (int i = 0; i < 120; ++i)  // past the start, to its steady plume
            Step();
    }
    void Step() { _grid.Step(1.f / 60.f, {&_source, 1}, _settings); }

private:
    Engine::FluidGrid _grid;
    Engine::FluidSettings _settings;
    Engine::FluidSource _source{.Cell = {32.f, 6.f}, .Radius = 3.f, .Density = 4.f, .Temperature = 8.f};
};

// Plays of the same frames for the floor counters: the timed one and four more.
constexpr int Replays = 5;

bool StartPlay(Testing::SteadyPlay& play, bool walk, benchmark::State& bench) {
    std::string error;
    if (!play.Start(&error)) {
        bench.SkipWithError(error.c_str());
        return false;
    }
    for (int i = 0; i < (walk ? 240 : 600); ++i)  // warm-up: first melts, pools filled, smoke faded
        play.Frame();
    return true;
}

void RunFrames(benchmark::State& bench, int workers, bool walk) {
    const Testing::SteadyPlayDesc desc{.Workers = workers, .FlightEvery = walk ? 45 : 0, .Walk = walk};
    Testing::SteadyPlay play(desc);
    if (!StartPlay(play, walk, bench)) return;

    Bench::Samples frame, mainCpu, allCpu;
    const auto planned = static_cast<size_t>(bench.max_iterations);
    frame.Reserve(planned);
    mainCpu.Reserve(planned);
    allCpu.Reserve(planned);
    std::vector<double> floor;  // main-thread CPU of each timed frame, in order
    floor.reserve(planned);
    int notInPlay = 0, refreshed = 0, flights = 0;
    for (auto _ : bench) {
        const double wall0 = Bench::WallSeconds(), main0 = Bench::ThreadCpuSeconds(),
                     all0 = Bench::ProcessCpuSeconds();
        play.Frame();
        const double main1 = Bench::ThreadCpuSeconds();
        frame.Add(Bench::WallSeconds() - wall0);
        mainCpu.Add(main1 - main0);
        allCpu.Add(Bench::ProcessCpuSeconds() - all0);
        floor.push_back(main1 - main0);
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
    std::vector<double> systemTimes, systemsBefore;
    UpdateTimes updateTimes;
    updateTimes.Entries.reserve(64);
    systems.SetTimings(&systemTimes);
    Engine::Scene::SetUpdateTimingHook(&UpdateTimes::Add, &updateTimes);
    const int profiledFrames = static_cast<int>(bench.iterations());
    FrameLog log;
    MachineProbe machine;
    log.Frames.reserve(static_cast<size_t>(profiledFrames));
    std::vector<double> updatesBefore;
    for (int i = 0; i < profiledFrames; ++i) {
        systemsBefore = systemTimes;
        updatesBefore.clear();
        for (const auto& entry : updateTimes.Entries)
            updatesBefore.push_back(entry.second);
        const ThreadEvents events0 = ThreadEvents::Now();
        const double wall0 = Bench::WallSeconds(), main0 = Bench::ThreadCpuSeconds(),
                     all0 = Bench::ProcessCpuSeconds();
        play.Frame();
        FrameRecord record;
        record.Wall = Bench::WallSeconds() - wall0;
        record.MainCpu = Bench::ThreadCpuSeconds() - main0;
        record.AllCpu = Bench::ProcessCpuSeconds() - all0;
        const ThreadEvents events1 = ThreadEvents::Now();
        record.MinorFaults = events1.MinorFaults - events0.MinorFaults;
        record.MajorFaults = events1.MajorFaults - events0.MajorFaults;
        record.Preempted = events1.Preempted - events0.Preempted;
        record.Waited = events1.Waited - events0.Waited;
        const GlobalState& state = play.State();
        record.Refreshed = static_cast<int>(state.BattleState.UpdatedSnowGrids.Length());
        record.Flying = static_cast<int>(state.LevelViewState.FlyingMoney.Data.Length() +
                                         state.LevelViewState.FlyingGears.Data.Length());
        notInPlay += play.InPlay() ? 0 : 1;
        const double probe0 = Bench::ThreadCpuSeconds();
        machine.Step();
        record.Probe = Bench::ThreadCpuSeconds() - probe0;

        for (int k = 0; k < systems.Count() && k < static_cast<int>(systemTimes.size()); ++k) {
            const auto index = static_cast<size_t>(k);
            if (log.Names.size() <= index) {
                const auto& entry = systems.EntryAt(k);
                char name[96];
                std::snprintf(name, sizeof name, "sys_%02d_%.*s", entry.Position,
                              static_cast<int>(entry.Name.size()), entry.Name.data());
                log.Names.emplace_back(name);
            }
            const double before = index < systemsBefore.size() ? systemsBefore[index] : 0.0;
            record.Parts.push_back(systemTimes[index] - before);
        }
        // Update types take the columns after the systems, in the order they were first seen.
        const size_t systemColumns = static_cast<size_t>(systems.Count());
        while (log.Names.size() < systemColumns)
            log.Names.emplace_back("sys_absent");
        for (size_t k = 0; k < updateTimes.Entries.size(); ++k) {
            const auto& [type, total] = updateTimes.Entries[k];
            if (log.Names.size() <= systemColumns + k) log.Names.push_back("upd_" + type->Name);
            record.Parts.resize(systemColumns + k + 1, 0.0);
            record.Parts[systemColumns + k] = total - (k < updatesBefore.size() ? updatesBefore[k] : 0.0);
        }
        log.Frames.push_back(std::move(record));
    }
    Engine::Scene::SetUpdateTimingHook(nullptr, nullptr);
    systems.SetTimings(nullptr);
    Engine::JobScheduler::CompleteAll();

    const double frames = static_cast<double>(bench.iterations());
    const double profiled = profiledFrames;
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
    const std::string label = std::string(walk ? "SteadyPlayFrame/" : "StandingStillFrame/") +
                              (workers == 0 ? "Inline" : "Workers");
    log.PrintSlowFrames(label);
    log.WriteCsv(label);
    Bench::Samples probe;
    for (const FrameRecord& f : log.Frames)
        probe.Add(f.Probe);
    probe.Report(bench, "probe");

    // The game is deterministic for a seed and a worker count: a replay plays the very same frames
    // again. Per frame, the fastest of the plays is what the game's own work costs with most of the
    // machine's hiccups taken out (another program on the shared cache, the host's slow moments, a
    // preemption), so floor_p99 against floor_p50 shows the game's own spikes, and probe_p99 against
    // probe_p50 the machine's spread on work that never changes.
    play.Stop();
    for (int replay = 1; replay < Replays; ++replay) {
        Testing::SteadyPlay again(desc);
        if (!StartPlay(again, walk, bench)) return;
        for (double& fastest : floor) {
            const double main0 = Bench::ThreadCpuSeconds();
            again.Frame();
            fastest = std::min(fastest, Bench::ThreadCpuSeconds() - main0);
            notInPlay += again.InPlay() ? 0 : 1;
        }
    }
    Bench::Samples floorSamples;
    for (double fastest : floor)
        floorSamples.Add(fastest);
    floorSamples.Report(bench, "floor");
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
