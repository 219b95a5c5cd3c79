// Cost of laying out the largest field level building asks for (7 x 7 cells, from the fifth
// level on), once stopping at a fill amount and once running to the pass limit.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "game/utils/FieldGeneration/SlowGenerator.h"

namespace {

using namespace Tessel::Pellow::Utils::FieldGeneration;

void GenerateLargestField(benchmark::State& state) {
    FieldGenerationConfig config;
    config.FieldWidth = 7;
    config.FieldHeight = 7;
    // Arg 0 in percent; at 100 the floor share can never exceed it, so every pass runs.
    config.FillAmount = static_cast<float>(state.range(0)) / 100.0f;
    config.Iterations = 500;
    config.WalkerParams = {4, 0.1f, 0.3f, 0.05f};

    uint32_t seed = 1;
    for (auto _ : state) {
        Engine::JobArray<SnowCellType> grid = SlowGenerator::GenerateField(seed, config);
        benchmark::DoNotOptimize(grid.GetUnsafePtr());
        benchmark::ClobberMemory();
        grid.Dispose();
        seed = seed * 1664525u + 1013904223u;  // a fresh seed per level, as in the game
    }
}
BENCHMARK(GenerateLargestField)->Arg(40)->Arg(100)->ArgName("FillPercent");

}  // namespace

BENCHMARK_MAIN();
