// pellow: parses the host options, loads the game's content, picks the platform backend and runs.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/DebugOverlay.h"
#include "app/DesktopMain.h"
#include "app/GameRenderer.h"
#include "app/HostSelection.h"
#include "app/headless/HeadlessMain.h"
#include "engine/analytics/AnalyticsClient.h"
#include "engine/assets/AssetRoot.h"
#include "engine/assets/AsyncReader.h"
#include "engine/assets/Problems.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/fx/EngineShaders.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GlDevice.h"
#include "engine/host/HostOptions.h"
#include "engine/host/QuitSignal.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/jobs/Memory.h"
#include "engine/platform/sdl/GlContext.h"
#include "engine/platform/sdl/SdlHost.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "game/GameBootstrap.h"
#include "game/ui/PausePopup.h"

namespace {

using Tessel::Pellow::GameBootstrap;

// The shipped assets live beside the executable once installed, and in the source tree while
// developing.
std::string DefaultAssetsDir(const char* argv0) {
    std::error_code ec;
    const auto exe = std::filesystem::weakly_canonical(std::filesystem::path(argv0), ec);
    if (!ec) {
        for (const auto& candidate :
             {exe.parent_path() / "assets", exe.parent_path() / "../share/pellow/assets"})
            if (std::filesystem::exists(candidate / "db/DbManager.json", ec)) return candidate.string();
    }
    return PELLOW_SOURCE_ASSETS;
}

std::string DefaultShadersDir(const char* argv0) {
    std::error_code ec;
    const auto exe = std::filesystem::weakly_canonical(std::filesystem::path(argv0), ec);
    if (!ec) {
        for (const auto& candidate :
             {exe.parent_path() / "shaders", exe.parent_path() / "../share/pellow/shaders"})
            if (std::filesystem::exists(candidate / "world", ec)) return candidate.string();
    }
    return PELLOW_SOURCE_SHADERS;
}

// Sanitizer builds only: Mesa unloads its software rasteriser with the last GL context, and
// LeakSanitizer then reports the driver's still-referenced allocations as leaks of an unknown module
// at exit. Keeping the driver loaded leaves them reachable, as they are, so a real leak stands out.
void PinGlDriverForLeakChecks() {
#if defined(__SANITIZE_ADDRESS__)
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
        dlopen(path, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    PinGlDriverForLeakChecks();
    // Before anything starts SDL or a thread: every mode then ends cleanly on SIGINT and SIGTERM.
    Engine::QuitSignal::Install();
    const auto parsed = Engine::ParseHostOptions(argc, argv);
    if (!parsed.Error.empty()) {
        std::fprintf(stderr, "pellow: %s\n%s", parsed.Error.c_str(), Engine::HostOptionsUsage());
        return 2;
    }
    const Engine::HostOptions& options = parsed.Options;
    if (options.Help) {
        std::fputs(Engine::HostOptionsUsage(), stdout);
        return 0;
    }
    if (options.Seed) {
        Engine::Random::InitState(*options.Seed);
        Engine::SeedGuids(*options.Seed);
    }
    const std::string assets = options.AssetsDir.empty() ? DefaultAssetsDir(argv[0]) : options.AssetsDir;
    Engine::EngineShaders::SetRoot(DefaultShadersDir(argv[0]));
    if (!Engine::AssetRoot::SetRoot(assets)) {
        // The path comes from the command line: its control bytes are shown, never sent to the terminal.
        std::fprintf(stderr, "pellow: %s: expected an asset folder\n",
                     Engine::EscapeForTerminal(assets).c_str());
        return 2;
    }

    Engine::JobScheduler::Init(options.Workers);
    int exitCode = 0;
    {
        Engine::Scene scene;
        GameBootstrap game(scene);
        Engine::Problems problems;
        if (!game.Load(problems)) {
            Engine::JobScheduler::Shutdown();
            Engine::ExitWithProblems(problems);
        }
        Tessel::Pellow::App::GameRenderer renderer;
        // Touches, the mouse and the keyboard's virtual joystick reach the popups through this.
        Engine::UI::EventSystem events;
        events.Install();
        const auto selection = Tessel::Pellow::App::SelectHost(options);
        Engine::Log::Info("host: ", selection.Reason);
        if (selection.Kind == Tessel::Pellow::App::HostKind::Desktop) {
            exitCode = Tessel::Pellow::App::RunDesktop(
                scene, options,
                {.Start =
                     [&](Engine::SdlHost& host) {
                         Engine::Gfx::Camera::SetScreenSize(host.DrawableSize());
                         game.Start();
                         Engine::Problems renderProblems;
                         const auto quality = Tessel::Pellow::App::ParseRenderQuality(options.Quality)
                                                  .value_or(Tessel::Pellow::App::RenderQuality::Auto);
                         renderer.SetProgramCache(Tessel::Pellow::App::GameRenderer::DefaultProgramCache());
                         renderer.SetCompileContexts(
                             [&host] { return host.Context().CreateShared(); },
                             Tessel::Pellow::App::GameRenderer::DefaultCompileThreads());
                         if (!renderer.Init(game, host.DrawableSize(), renderProblems, quality)) {
                             renderProblems.Print(std::cerr);
                             return 2;
                         }
                         Engine::Log::Info("render quality: ",
                                           Tessel::Pellow::App::ToString(renderer.Quality()));
                         host.SetRender([&] { renderer.Present(host.DrawableSize()); });
                         // F3 or a three-finger tap: frame time, slowest systems, draws, allocations.
                         auto* device = static_cast<Engine::Gfx::GlDevice*>(renderer.Device());
                         auto& overlay = scene.CreateGameObject("DebugOverlay")
                                             .AddComponent<Tessel::Pellow::App::DebugOverlay>();
                         overlay.Attach(game, [device] { return device ? device->DrawsMade() : 0; });
                         overlay.SetLateShaderCounter(
                             [device] { return device ? device->UnprimedDraws() : 0; });
                         // Losing the focus (or the window) shows the pause screen, as players expect.
                         host.SetPauseHandler([](bool paused) {
                             if (paused) Tessel::Pellow::UI::PausePopup::RequestShow();
                         });
                         return 0;
                     },
                 .Stop =
                     [&] {
                         game.Stop();
                         renderer.Shutdown();
                     }});
        } else {
            exitCode = Tessel::Pellow::App::RunHeadless(scene, game, options);
        }
        game.Stop();
        scene.Clear();
    }
    Engine::Analytics::AnalyticsClient::Instance().Shutdown();
    Engine::AsyncReader::Shutdown();
    Engine::JobScheduler::Shutdown();
    if (Engine::Memory::ReportLeaks() > 0 && exitCode == 0) exitCode = 1;
    if (Engine::QuitSignal::Requested()) {
        std::fprintf(stderr, "pellow: stopped by %s\n", Engine::QuitSignal::Name());
        return Engine::QuitSignal::ExitCode(exitCode);
    }
    return exitCode;
}
