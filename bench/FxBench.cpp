// Per-frame cost of the effects: one step of the flame's fluid grid (inline and on the workers) and
// one frame of a busy particle system (simulation plus the billboard mesh rebuild).
#include <benchmark/benchmark.h>

#include "engine/fx/FluidGrid.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/gfx/Mesh.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace {

constexpr float Frame = 1.f / 60.f;

void Warm(Engine::FluidGrid& grid, const Engine::FluidSource& source, const Engine::FluidSettings& settings) {
    for (int i = 0; i < 60; ++i)
        grid.Step(Frame, {&source, 1}, settings);
}

Engine::FluidSettings WithIterations(int64_t iterations) {
    Engine::FluidSettings settings;
    settings.PressureIterations = static_cast<int>(iterations);
    return settings;
}

// Arguments: width, height, pressure iterations. 64 x 64 with 10 is the guns' flame.
void BM_FluidStep(benchmark::State& state) {
    Engine::FluidGrid grid(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const Engine::FluidSettings settings = WithIterations(state.range(2));
    const Engine::FluidSource source{
        .Cell = {grid.Width() * 0.5f, 7.5f}, .Radius = 5.f, .Force = {0.f, 300.f}};
    Warm(grid, source, settings);
    for (auto _ : state) {
        grid.Step(Frame, {&source, 1}, settings);
        benchmark::DoNotOptimize(grid.DensityField().Data);
    }
    state.SetItemsProcessed(state.iterations() * grid.Width() * grid.Height());
}
BENCHMARK(BM_FluidStep)
    ->Args({48, 64, 20})
    ->Args({64, 64, 10})
    ->Args({96, 128, 20})
    ->Unit(benchmark::kMicrosecond);

// Scheduled and completed at once, with 0 or 3 workers: the guns' 64 x 64 grid runs where it is
// scheduled (below the inline limit), a 128 x 128 one goes to a worker when there is one.
// Arguments: workers, grid side.
void BM_FluidScheduledStep(benchmark::State& state) {
    Engine::JobScheduler::Init(static_cast<int>(state.range(0)));
    {
        const int side = static_cast<int>(state.range(1));
        Engine::FluidGrid grid(side, side);
        const Engine::FluidSettings settings = WithIterations(10);
        const Engine::FluidSource source{.Cell = {side * 0.5f, 7.5f}, .Radius = 5.f, .Force = {0.f, 300.f}};
        Warm(grid, source, settings);
        for (auto _ : state)
            grid.ScheduleStep(Frame, {&source, 1}, settings).Complete();
    }
    Engine::JobScheduler::Shutdown();
}
BENCHMARK(BM_FluidScheduledStep)
    ->ArgNames({"workers", "side"})
    ->Args({0, 64})
    ->Args({3, 64})
    ->Args({0, 128})
    ->Args({3, 128})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_ParticleFrame(benchmark::State& state) {
    Engine::Scene scene;
    auto& ps = scene.CreateGameObject("Effect").AddComponent<Engine::ParticleSystem>();
    const int live = static_cast<int>(state.range(0));
    ps.SetMaxParticles(live + 64);
    ps.SetStartLifetime(1.f, 1.f);
    ps.SetRateOverTime(static_cast<float>(live));
    ps.SetGravityModifier(0.3f);
    ps.SetSizeOverLifetime({{0.f, 0.2f}, {1.f, 1.f}});
    ps.SetColorOverLifetime({{0.f, {1, 1, 1, 1}}, {1.f, {1, 0.3f, 0, 0}}});
    ps.Play();
    for (int i = 0; i < 120; ++i)
        ps.Simulate(Frame);  // steady state: `live` particles
    for (auto _ : state) {
        ps.Simulate(Frame);
        benchmark::DoNotOptimize(ps.GetMesh());
    }
    state.counters["particles"] = ps.ParticleCount();
}
BENCHMARK(BM_ParticleFrame)->Arg(256)->Arg(2048)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
