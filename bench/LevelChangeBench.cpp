// A whole level change in the running game, the way a finished teleport makes one: the last level's
// teardown and SpawnField of the next (the frames from the teleport until play, on the main thread,
// no workers), then the first drawn frame of the new level, which uploads its meshes and textures to
// the GPU, against the frame drawn after it (no uploads). Fields of 3 x 3, 5 x 5 and 7 x 7 patches
// (levels 1, 3 and 5). Drawn offscreen on the GL the host finds (llvmpipe on a machine without a
// GPU) at a small 180 x 320, so that the drawing itself weighs little beside the uploads.
// Counters, in milliseconds per change: change_ms (teardown and spawn), first_draw_ms, steady_draw_ms
// and upload_ms (their difference).
//
//   build/<dir>/bench/LevelChangeBench
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/GameRenderer.h"
#include "bench/BenchSupport.h"
#include "engine/assets/Problems.h"
#include "engine/platform/sdl/GlContext.h"
#include "tests/integration/SteadyPlay.h"

namespace {

using namespace Tessel::Pellow;

constexpr glm::ivec2 DrawSize{180, 320};

void LevelChange(benchmark::State& bench, int level) {
    Testing::SteadyPlay play({.Workers = 0, .Level = 0, .FlightEvery = 0, .Walk = false, .Screen = DrawSize});
    std::string error;
    if (!play.Start(&error)) {
        bench.SkipWithError(error.c_str());
        return;
    }
    auto gl = Engine::GlContext::Create(
        {.Width = DrawSize.x, .Height = DrawSize.y, .Hidden = true, .Offscreen = true, .VSync = false},
        error);
    if (!gl) {
        bench.SkipWithError(("no offscreen GL: " + error).c_str());
        return;
    }
    {
        App::GameRenderer renderer;
        Engine::Problems problems;
        if (!renderer.Init(play.Game(), gl->DrawableSize(), problems)) {
            bench.SkipWithError(problems.ToString().c_str());
            return;
        }
        std::vector<uint8_t> pixel;
        // Draws a frame and waits until the GL has finished it (reading a pixel back).
        const auto draw = [&] {
            renderer.Render(gl->DrawableSize());
            gl->ReadPixels({0, 0, 1, 1}, pixel);
        };
        draw();
        Bench::Samples change, first, steady;
        bool reached = true;
        for (auto _ : bench) {
            const double t0 = Bench::WallSeconds();
            reached = play.ChangeLevel(level) && reached;
            const double t1 = Bench::WallSeconds();
            draw();
            const double t2 = Bench::WallSeconds();
            draw();
            const double t3 = Bench::WallSeconds();
            change.Add(t1 - t0);
            first.Add(t2 - t1);
            steady.Add(t3 - t2);
        }
        const auto ms = [](Bench::Samples& s) { return s.Percentile(0.5) * 1e3; };
        const double firstMs = ms(first), steadyMs = ms(steady);
        bench.counters["change_ms"] = ms(change);
        bench.counters["first_draw_ms"] = firstMs;
        bench.counters["steady_draw_ms"] = steadyMs;
        bench.counters["upload_ms"] = firstMs - steadyMs;
        bench.counters["field"] = play.State().BattleState.Field.Size.x;
        if (!reached) bench.SkipWithError("a level change never reached play");
        renderer.Shutdown();
    }
    gl->MakeCurrent();
}

}  // namespace

BENCHMARK_CAPTURE(LevelChange, Field3x3, 0)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK_CAPTURE(LevelChange, Field5x5, 2)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK_CAPTURE(LevelChange, Field7x7, 4)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

BENCHMARK_MAIN();
