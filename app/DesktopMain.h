// Runs the game in the desktop window: opens the host, lets the app build what needs the live GL
// context, runs the frames and tears down before the context goes.
//
// Usage (from main, after SelectHost chose the desktop):
//   return RunDesktop(scene, options, {.Start = [&](Engine::SdlHost& host) { ...; return 0; },
//                                      .Stop = [&] { ... }});
#pragma once

#include <functional>

namespace Engine {
class Scene;
class SdlHost;
struct HostOptions;
}  // namespace Engine

namespace Tessel::Pellow::App {

// Exit code when no window or GL context could be had (the message says how to run headless).
inline constexpr int NoWindowExitCode = 3;

struct DesktopApp {
    // With the window open and its GL context current: build the device, the pipeline and the game,
    // install the render function (host.SetRender) and any resize or pause handler. Returns 0 to play,
    // or the exit code to stop with (after saying why).
    std::function<int(Engine::SdlHost& host)> Start;
    // After the last frame, while the GL context is still alive: release what Start built.
    std::function<void()> Stop;
};

// Returns the process exit code: 0 after a normal quit or the --frames limit.
int RunDesktop(Engine::Scene& scene, const Engine::HostOptions& options, const DesktopApp& app);

}  // namespace Tessel::Pellow::App
