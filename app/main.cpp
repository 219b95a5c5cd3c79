// pellow: parses the host options, loads the game's content, picks the platform backend and runs.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/DesktopMain.h"
#include "app/HostSelection.h"
#include "engine/analytics/AnalyticsClient.h"
#include "engine/assets/AssetRoot.h"
#include "engine/assets/AsyncReader.h"
#include "engine/assets/Problems.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/host/HostOptions.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/jobs/Memory.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/scene/Scene.h"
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

int RunHeadless(Engine::Scene& scene, GameBootstrap& game, const Engine::HostOptions& options) {
    Engine::HeadlessHost host(scene);
    if (options.Autoplay) std::printf("pellow: the autoplay bot is not in this build yet; the game runs unattended\n");
    if (!options.ScreenshotPath.empty())
        std::printf("pellow: headless screenshots need the render pipeline, not in this build yet\n");
    game.Start();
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
        const auto selection = Tessel::Pellow::App::SelectHost(options);
        Engine::Log::Info("host: ", selection.Reason);
        if (selection.Kind == Tessel::Pellow::App::HostKind::Desktop) {
            exitCode = Tessel::Pellow::App::RunDesktop(
                scene, options,
                {.Start = [&](Engine::SdlHost&) {
                     game.Start();
                     return 0;
                 },
                 .Stop = [&] { game.Stop(); }});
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
