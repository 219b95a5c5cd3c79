// Runs the game without a window: fixed-step frames on the headless host, the phase logged once a
// second, and a screenshot of the last frame when asked for.
#pragma once

namespace Engine {
class Scene;
struct HostOptions;
}  // namespace Engine

namespace Tessel::Pellow {
class GameBootstrap;
}

namespace Tessel::Pellow::App {

// Returns the process exit code.
int RunHeadless(Engine::Scene& scene, GameBootstrap& game, const Engine::HostOptions& options);

}  // namespace Tessel::Pellow::App
