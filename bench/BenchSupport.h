// Shared by the benchmark programs: where the shipped content lies (the absolute source folder the
// build passes in, so a benchmark finds it from any working folder and whatever ccache did to
// __FILE__), thread and process CPU clocks, and per-frame samples reduced to median and p99.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#ifndef PELLOW_SOURCE_DIR
#error "the benchmarks need PELLOW_SOURCE_DIR, the absolute source folder, from the build"
#endif

namespace Bench {

inline std::filesystem::path SourceDir() {
    return PELLOW_SOURCE_DIR;
}
// The source folder when it holds the content (PELLOW_SOURCE_ROOT, when set, wins: a copied build);
// empty when it does not.
inline std::filesystem::path FindSourceTree() {
    const char* root = std::getenv("PELLOW_SOURCE_ROOT");
    const std::filesystem::path dir =
        root != nullptr && *root != '\0' ? std::filesystem::path(root) : SourceDir();
    std::error_code ec;
    const bool content = std::filesystem::exists(dir / "assets/db/DbManager.json", ec) &&
                         std::filesystem::exists(dir / "shaders/world", ec);
    return content ? dir : std::filesystem::path();
}
inline std::filesystem::path AssetsDir() {
    return SourceDir() / "assets";
}
inline std::filesystem::path ShadersDir() {
    return SourceDir() / "shaders";
}

inline double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
inline double WallSeconds() {
    return Seconds(CLOCK_MONOTONIC);
}
inline double ThreadCpuSeconds() {
    return Seconds(CLOCK_THREAD_CPUTIME_ID);
}
// Every thread of the process: the main thread and the workers.
inline double ProcessCpuSeconds() {
    return Seconds(CLOCK_PROCESS_CPUTIME_ID);
}

// Per-frame samples in seconds; reported in microseconds.
class Samples {
public:
    void Reserve(size_t n) { _values.reserve(n); }
    void Add(double seconds) { _values.push_back(seconds); }
    size_t Count() const { return _values.size(); }
    double Percentile(double p) {
        if (_values.empty()) return 0.0;
        std::sort(_values.begin(), _values.end());
        const size_t i =
            std::min(_values.size() - 1, static_cast<size_t>(p * static_cast<double>(_values.size())));
        return _values[i];
    }
    double Mean() const {
        double sum = 0.0;
        for (double v : _values)
            sum += v;
        return _values.empty() ? 0.0 : sum / static_cast<double>(_values.size());
    }
    // name_p50_us, name_p99_us and name_mean_us counters.
    void Report(benchmark::State& state, const std::string& name) {
        state.counters[name + "_p50_us"] = Percentile(0.5) * 1e6;
        state.counters[name + "_p99_us"] = Percentile(0.99) * 1e6;
        state.counters[name + "_mean_us"] = Mean() * 1e6;
    }

private:
    std::vector<double> _values;
};

}  // namespace Bench
