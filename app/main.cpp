// pellow: parses the host options, loads the game's content, picks the platform backend and runs.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>
#include <filesystem>
#include <string>

#include "app/DesktopMain.h"
#include "app/GameRenderer.h"
#include "app/HostSelection.h"
#include "engine/analytics/AnalyticsClient.h"
#include "engine/assets/AssetRoot.h"
#include "engine/assets/AsyncReader.h"
#include "engine/assets/Problems.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/fx/EngineShaders.h"
#include "engine/gfx/ImageIo.h"
#include "engine/host/HostOptions.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/jobs/Memory.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/platform/sdl/GlContext.h"
#include "engine/platform/sdl/SdlHost.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "game/ui/PausePopup.h"
#include "game/GameBootstrap.h"
#include "game/GlobalState.h"

namespace {

using Tessel::Pellow::GameBootstrap;

// The shipped assets live beside the executable once installed, and in the source tree while
// developing.
std::string DefaultAssetsDir(const char* argv0) {
    std::error_code ec;
    const auto exe = std::filesystem::weakly_canonical(std::filesystem::path(argv0), ec);
    if (!ec) {
        for (const auto& candidate : {exe.parent_path() / "assets", exe.parent_path() / "../share/pellow/assets"})
            if (std::filesystem::exists(candidate / "db/DbManager.json", ec)) return candidate.string();
    }
    return PELLOW_SOURCE_ASSETS;
}

std::string DefaultShadersDir(const char* argv0) {
    std::error_code ec;
    const auto exe = std::filesystem::weakly_canonical(std::filesystem::path(argv0), ec);
    if (!ec) {
        for (const auto& candidate : {exe.parent_path() / "shaders", exe.parent_path() / "../share/pellow/shaders"})
            if (std::filesystem::exists(candidate / "world", ec)) return candidate.string();
    }
    return PELLOW_SOURCE_SHADERS;
}

// Draws the current frame offscreen and writes it as a PNG (headless runs have no window).
class HeadlessCamera {
public:
    bool Open(GameBootstrap& game, const Engine::HostOptions& options) {
        std::string error;
        _gl = Engine::GlContext::Create({.Width = options.Width, .Height = options.Height, .Hidden = true,
                                         .Offscreen = true, .VSync = false},
                                        error);
        if (!_gl) {
            std::fprintf(stderr, "pellow: no offscreen GL for screenshots: %s\n", error.c_str());
            return false;
        }
        Engine::Problems problems;
        if (!_renderer.Init(game, _gl->DrawableSize(), problems)) {
            problems.Print(std::cerr);
            return false;
        }
        return true;
    }
    bool Shoot(const std::string& path) {
        const glm::ivec2 size = _gl->DrawableSize();
        _renderer.Render(size);
        std::vector<uint8_t> rgba;
        if (!_gl->ReadPixels({0, 0, size.x, size.y}, rgba)) return false;
        // Rows come bottom first; PNG wants the top first.
        std::vector<uint8_t> flipped(rgba.size());
        const size_t row = static_cast<size_t>(size.x) * 4;
        for (int y = 0; y < size.y; ++y)
            std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(row * y), row,
                        flipped.begin() + static_cast<std::ptrdiff_t>(row * (size.y - 1 - y)));
        std::error_code ec;
        if (const auto dir = std::filesystem::path(path).parent_path(); !dir.empty())
            std::filesystem::create_directories(dir, ec);
        return Engine::Gfx::WritePng(path, size.x, size.y, flipped);
    }
    ~HeadlessCamera() {
        if (_gl) _gl->MakeCurrent();
    }

private:
    std::unique_ptr<Engine::GlContext> _gl;
    Tessel::Pellow::App::GameRenderer _renderer;
};

int RunHeadless(Engine::Scene& scene, GameBootstrap& game, const Engine::HostOptions& options) {
    Engine::HeadlessHost host(scene);
    if (options.Autoplay) std::printf("pellow: the autoplay bot is not in this build yet; the game runs unattended\n");
    game.Start();
    HeadlessCamera camera;
    const bool shoot = !options.ScreenshotPath.empty() && camera.Open(game, options);
    const int frames = options.Frames > 0 ? options.Frames : 180;
    std::printf("pellow: headless, %d frames of %.4f s, %d job workers\n", frames, host.FixedStep(),
                Engine::JobScheduler::WorkerCount());
    for (int i = 0; i < frames; ++i) {
        host.RunFrame();
        const auto* state = game.State();
        if (state != nullptr && (Engine::Time::FrameCount() == 1 || Engine::Time::FrameCount() % 60 == 0))
            std::printf("pellow: frame %d, %.2f s, phase %s\n", Engine::Time::FrameCount(), Engine::Time::GameTime(),
                        Tessel::Pellow::ToString(state->Phase));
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

}  // namespace

int main(int argc, char** argv) {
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
        std::fprintf(stderr, "pellow: %s: expected an asset folder\n", assets.c_str());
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
                {.Start = [&](Engine::SdlHost& host) {
                     game.Start();
                     Engine::Problems renderProblems;
                     if (!renderer.Init(game, host.DrawableSize(), renderProblems)) {
                         renderProblems.Print(std::cerr);
                         return 2;
                     }
                     host.SetRender([&] { renderer.Render(host.DrawableSize()); });
                     // Losing the focus (or the window) shows the pause screen, as players expect.
                     host.SetPauseHandler([](bool paused) {
                         if (paused) Tessel::Pellow::UI::PausePopup::RequestShow();
                     });
                     return 0;
                 },
                 .Stop = [&] {
                     game.Stop();
                     renderer.Shutdown();
                 }});
        } else {
            exitCode = RunHeadless(scene, game, options);
        }
        game.Stop();
        scene.Clear();
    }
    Engine::Analytics::AnalyticsClient::Instance().Shutdown();
    Engine::AsyncReader::Shutdown();
    Engine::JobScheduler::Shutdown();
    if (Engine::Memory::ReportLeaks() > 0 && exitCode == 0) exitCode = 1;
    return exitCode;
}
