/*
 * Runs the game on a fixed-step headless host, either frame by frame here or through the autoplay
 * runner, and turns the outcome into a process exit code. The screen size is set before the game
 * starts, and the camera opens after that, only when pictures are wanted. Both ways of running
 * watch the quit signal, so a run can end early and still report how far it got.
 */
#include "app/headless/HeadlessMain.h"

#include <climits>
#include <cstdio>

#include "app/DesktopMain.h"
#include "app/autoplay/AutoplayRunner.h"
#include "app/headless/HeadlessCamera.h"
#include "engine/base/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/host/HostOptions.h"
#include "engine/host/ProcessMemory.h"
#include "engine/host/QuitSignal.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "game/GameBootstrap.h"
#include "game/GlobalState.h"

namespace Tessel::Pellow::App {
namespace {

// A null camera means the run goes without pictures. The result is 0 for success or a requested
// stop and 1 for a failure, whose reason goes to stderr.
int RunAutoplay(Engine::HeadlessHost& host, GameBootstrap& game, HeadlessCamera* camera,
                const Engine::HostOptions& options) {
    AutoplayRunner runner(host, game, camera);
    std::printf("pellow: autoplay, headless, %d job workers\n", Engine::JobScheduler::WorkerCount());
    std::fflush(stdout);
    // Zero or less counts as not given: the level count becomes INT_MAX, in practice no limit, and
    // the frames fall back to the runner's default budget.
    const bool ok = runner.Run({
        .Levels = options.Levels > 0 ? options.Levels : INT_MAX,
        .FrameBudget = options.Frames > 0 ? options.Frames : AutoplayRunDesc::DefaultFrameBudget,
        .ScreenshotPath = options.ScreenshotPath,
        .ShotsDir = options.ShotsDir,
        .ShotEvery = options.ShotEvery,
        .OnLevel =
            [&](const AutoplayLevel& level) {
                std::printf("%s\n", AutoplayRunner::Describe(level).c_str());
                if (options.ReportMemory)
                    std::printf("pellow: memory after level %d: %d frames, resident %.1f MiB\n", level.Level,
                                level.Frames,
                                static_cast<double>(Engine::ProcessMemory::ResidentBytes()) / 1048576.0);
                // Flushed per level so that progress shows at once when stdout is a pipe or a
                // file, where it is usually fully buffered.
                std::fflush(stdout);
            },
        .ShouldStop = [] { return Engine::QuitSignal::Requested(); },
    });
    // Tested before ok, so a run cut short by a signal gives 0 whatever Run returned.
    if (Engine::QuitSignal::Requested()) {
        std::printf("pellow: autoplay stopped after %d finished levels, %d frames\n",
                    static_cast<int>(runner.Levels().size()), runner.FramesRun());
        return 0;
    }
    if (ok) return 0;
    std::fprintf(stderr, "pellow: autoplay: %s\n", runner.Failure().c_str());
    return 1;
}

}  // namespace

int RunHeadless(Engine::Scene& scene, GameBootstrap& game, const Engine::HostOptions& options) {
    Engine::HeadlessHost host(scene);
    // The UI lays itself out for this screen, so taps and pictures agree with a phone of that size.
    Engine::Gfx::Camera::SetScreenSize({options.Width, options.Height});
    game.Start();
    HeadlessCamera camera;
    // ShotEvery must be positive here because the frame loop takes a remainder by it.
    const bool sequence = !options.ShotsDir.empty() && options.ShotEvery > 0;
    const bool wantsPictures = !options.ScreenshotPath.empty() || sequence;
    const bool pictures =
        wantsPictures && camera.Open(game, {options.Width, options.Height},
                                     ParseRenderQuality(options.Quality).value_or(RenderQuality::Auto));
    // Pictures were asked for and cannot be drawn (the reason is printed above): running on would
    // write nothing and look like success.
    if (wantsPictures && !pictures) {
        std::fprintf(stderr, "pellow: cannot draw the pictures asked for; none written\n");
        return NoWindowExitCode;
    }

    // Autoplay replaces the loop below and its final screenshot; the runner gets the picture
    // options itself.
    if (options.Autoplay) return RunAutoplay(host, game, pictures ? &camera : nullptr, options);

    // The default of 180 frames is three seconds at 1/60 s per frame.
    const int frames = options.Frames > 0 ? options.Frames : 180;
    std::printf("pellow: headless, %d frames of %.4f s, %d job workers\n", frames, host.FixedStep(),
                Engine::JobScheduler::WorkerCount());
    std::fflush(stdout);
    for (int i = 0; i < frames && !Engine::QuitSignal::Requested(); ++i) {
        host.RunFrame();
        const int frame = Engine::Time::FrameCount();
        const auto* state = game.State();
        if (state != nullptr && (frame == 1 || frame % 60 == 0))
            std::printf("pellow: frame %d, %.2f s, phase %s\n", frame, Engine::Time::GameTime(),
                        ToString(state->Phase));
        // With ShotEvery at 30, frames 30, 60, 90 and so on are written; one failed write ends the
        // run with 1.
        if (pictures && sequence && host.FramesRun() % options.ShotEvery == 0) {
            const std::string path = HeadlessCamera::SequencePath(options.ShotsDir, host.FramesRun());
            if (!camera.Shoot(path)) {
                std::fprintf(stderr, "pellow: could not write %s\n", path.c_str());
                return 1;
            }
        }
    }
    std::printf("pellow: ran %d frames, %.2f s of game time\n", host.FramesRun(), Engine::Time::GameTime());
    // Also reached after a quit signal, so an interrupted run still draws the frame it stopped at.
    if (pictures && !options.ScreenshotPath.empty()) {
        if (!camera.Shoot(options.ScreenshotPath)) {
            std::fprintf(stderr, "pellow: could not write %s\n", options.ScreenshotPath.c_str());
            return 1;
        }
        std::printf("pellow: wrote %s\n", options.ScreenshotPath.c_str());
    }
    return 0;
}

}  // namespace Tessel::Pellow::App
