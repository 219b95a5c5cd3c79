/*
 * Turns the launch options into one windowed run and its exit code: a missing window or a nonzero
 * code from Start ends it before the first frame, and a build without SDL only prints a message
 * and returns the no-window code.
 */
#include "app/DesktopMain.h"

#include <cstdio>
#include <string>

#include "engine/base/Time.h"
#include "engine/host/HostOptions.h"

#if PELLOW_HAS_SDL
#include "engine/platform/sdl/GlContext.h"
#include "engine/platform/sdl/SdlHost.h"
#endif

namespace Tessel::Pellow::App {

int RunDesktop(Engine::Scene& scene, const Engine::HostOptions& options, const DesktopApp& app) {
#if PELLOW_HAS_SDL
    std::string error;
    // Owned by this function and destroyed on return, so both exits after Start call Stop first.
    auto host = Engine::SdlHost::Create(scene, Engine::SdlHostDesc::FromOptions(options), error);
    if (!host) {
        // One line: what failed, with the driver, and both ways to run without a GL window.
        std::fprintf(stderr,
                     "pellow: no window: %s; run with --headless to play without one, or set "
                     "SDL_VIDEODRIVER=offscreen to draw without a display\n",
                     error.c_str());
        return NoWindowExitCode;
    }
    const auto& gl = host->Context();
    std::printf("pellow: desktop host, %dx%d pixels, video driver %s, %s (%s)\n", host->DrawableSize().x,
                host->DrawableSize().y, gl.VideoDriver().c_str(), gl.GlRenderer().c_str(),
                gl.GlVersion().c_str());
    // Piped output is usually block-buffered: unflushed, this line could be lost if the run
    // crashes.
    std::fflush(stdout);
    if (app.Start) {
        const int code = app.Start(*host);
        if (code != 0) {
            // Stop follows a failed Start too, so it must cope with a partly built app.
            if (app.Stop) app.Stop();
            return code;
        }
    }
    const int frames = host->Run(options.Frames);
    std::printf("pellow: ran %d frames, %.2f s of game time\n", frames, Engine::Time::GameTime());
    if (app.Stop) app.Stop();
    return 0;
#else
    (void)scene;
    (void)options;
    (void)app;
    std::fprintf(stderr, "pellow: this build has no desktop backend; run: pellow --headless\n");
    return NoWindowExitCode;
#endif
}

}  // namespace Tessel::Pellow::App
