#include "app/headless/HeadlessMain.h"

#include <cstdio>

#include "app/headless/HeadlessCamera.h"
#include "engine/base/Time.h"
#include "engine/host/HostOptions.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "game/GameBootstrap.h"
#include "game/GlobalState.h"

namespace Tessel::Pellow::App {

int RunHeadless(Engine::Scene& scene, GameBootstrap& game, const Engine::HostOptions& options) {
    Engine::HeadlessHost host(scene);
    if (options.Autoplay)
        std::printf("pellow: the autoplay bot is not in this build yet; the game runs unattended\n");
    game.Start();
    HeadlessCamera camera;
    const bool shoot = !options.ScreenshotPath.empty() && camera.Open(game, {options.Width, options.Height});
    const int frames = options.Frames > 0 ? options.Frames : 180;
    std::printf("pellow: headless, %d frames of %.4f s, %d job workers\n", frames, host.FixedStep(),
                Engine::JobScheduler::WorkerCount());
    for (int i = 0; i < frames; ++i) {
        host.RunFrame();
        const auto* state = game.State();
        if (state != nullptr && (Engine::Time::FrameCount() == 1 || Engine::Time::FrameCount() % 60 == 0))
            std::printf("pellow: frame %d, %.2f s, phase %s\n", Engine::Time::FrameCount(),
                        Engine::Time::GameTime(), ToString(state->Phase));
    }
    std::printf("pellow: ran %d frames, %.2f s of game time\n", host.FramesRun(), Engine::Time::GameTime());
    if (shoot) {
        if (!camera.Shoot(options.ScreenshotPath)) {
            std::fprintf(stderr, "pellow: could not write %s\n", options.ScreenshotPath.c_str());
            return 1;
        }
        std::printf("pellow: wrote %s\n", options.ScreenshotPath.c_str());
    }
    return 0;
}

}  // namespace Tessel::Pellow::App
