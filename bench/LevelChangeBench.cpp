// A whole level change in the running game, the way a finished teleport makes one: the last level's
// teardown and SpawnField of the next (the frames from the teleport until play, on the main thread,
// no workers), then the first drawn frame of the new level, which uploads its meshes and textures to
// the GPU. Fields of 3 x 3, 5 x 5 and 7 x 7 patches (levels 1, 3 and 5) and a 15 x 15 stress field
// (level 13 with the field width cap raised; the game itself stops at 7 x 7). Drawn offscreen on the
// GL the host finds (llvmpipe on a machine without a GPU) at a small 180 x 320.
// Counters, in milliseconds per change (medians over the iterations):
//   change_ms       teardown and spawn
//   upload_ms       the device's own time sending mesh and texture data during the first draw (a
//                   mesh goes up the first time it is drawn, so patches out of view wait till then)
//   whole_ms        change_ms + upload_ms, the level change whole
//   first_draw_ms   the first drawn frame, uploads included; steady_draw_ms the frame drawn after it
//   field, patches  the field's width and its snow patches
//
//   build/<dir>/bench/LevelChangeBench
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/GameRenderer.h"
#include "bench/BenchSupport.h"
#include "engine/assets/Problems.h"
#include "engine/gfx/GlDevice.h"
#include "engine/platform/sdl/GlContext.h"
#include "game/systems/level/LevelBuilder.h"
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
    // The stress field needs a wider cap than the game's; 3, 5 and 7 are the same either way.
    Systems::LevelBuilder::SetFieldWidthCap(Systems::LevelBuilder::LargestFieldWidth);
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
        const auto* device = dynamic_cast<const Engine::Gfx::GlDevice*>(renderer.Device());
        if (device == nullptr) {
            bench.SkipWithError("the renderer has no GL device");
            return;
        }
        Bench::Samples change, upload, whole, first, steady;
        bool reached = true;
        for (auto _ : bench) {
            const double t0 = Bench::WallSeconds();
            reached = play.ChangeLevel(level) && reached;
            const double t1 = Bench::WallSeconds();
            const double uploaded0 = device->UploadSeconds();
            draw();
            const double uploaded = device->UploadSeconds() - uploaded0;
            const double t2 = Bench::WallSeconds();
            draw();
            const double t3 = Bench::WallSeconds();
            change.Add(t1 - t0);
            upload.Add(uploaded);
            whole.Add(t1 - t0 + uploaded);
            first.Add(t2 - t1);
            steady.Add(t3 - t2);
        }
        const auto ms = [](Bench::Samples& s) { return s.Percentile(0.5) * 1e3; };
        bench.counters["change_ms"] = ms(change);
        bench.counters["upload_ms"] = ms(upload);
        bench.counters["whole_ms"] = ms(whole);
        bench.counters["first_draw_ms"] = ms(first);
        bench.counters["steady_draw_ms"] = ms(steady);
        bench.counters["field"] = play.State().BattleState.Field.Size.x;
        bench.counters["patches"] = static_cast<double>(play.State().BattleState.SnowGrid.size());
        if (!reached) bench.SkipWithError("a level change never reached play");
        renderer.Shutdown();
    }
    gl->MakeCurrent();
}

}  // namespace

BENCHMARK_CAPTURE(LevelChange, Field3x3, 0)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK_CAPTURE(LevelChange, Field5x5, 2)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK_CAPTURE(LevelChange, Field7x7, 4)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK_CAPTURE(LevelChange, Field15x15, 12)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

BENCHMARK_MAIN();
