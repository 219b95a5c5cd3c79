/*
 * Decides the host by the first case that applies: the headless option comes before the display
 * check, so a run that asks for headless never probes for a display.
 */
#include "app/HostSelection.h"

#include "engine/host/HostOptions.h"

#if PELLOW_HAS_SDL
#include "engine/platform/sdl/DisplayCheck.h"
#endif

namespace Tessel::Pellow::App {

HostSelection SelectHost(const Engine::HostOptions& options, const EnvLookup& env) {
    if (options.Headless) return {HostKind::Headless, "--headless given"};
#if PELLOW_HAS_SDL
    if (!Engine::DisplayCheck::Available(env))
        return {HostKind::Headless, "no display found (" + Engine::DisplayCheck::Describe(env) +
                                        "); set SDL_VIDEODRIVER=offscreen to draw without one"};
    return {HostKind::Desktop, "display found"};
#else
    (void)env;
    // A build without SDL ends up headless whatever the options say.
    return {HostKind::Headless, "built without the desktop backend"};
#endif
}

}  // namespace Tessel::Pellow::App
