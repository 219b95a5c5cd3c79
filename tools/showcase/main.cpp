// pellow_showcase: runs the game headless with a fixed seed and writes the showcase pictures.
//
//   pellow_showcase [--size WxH] [--seed N] [OUT_DIR]      (default out/showcase, 540x960, seed 7)
//
// Exit codes: 0 all pictures written, 1 a picture could not be made (no offscreen GL, unwritable
// folder), 2 a bad command line or bad content.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/analytics/AnalyticsClient.h"
#include "engine/assets/AssetRoot.h"
#include "engine/assets/AsyncReader.h"
#include "engine/assets/Problems.h"
#include "engine/base/Random.h"
#include "engine/fx/EngineShaders.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/scene/Scene.h"
#include "game/GameBootstrap.h"
#include "tools/showcase/Showcase.h"

namespace {

// Turns a command line into one showcase run and an exit code. main reads the options into a
// ShowcaseOptions and a seed, rejecting bad input before any engine state is touched. It then sets
// up the environment, the random sources, the asset roots and the job scheduler, in that order,
// before it builds the scene and loads the game. The pictures come from Showcase::Run, and
// teardown goes from the game and scene down to the engine services.
constexpr const char* Usage =
    "usage: pellow_showcase [--size WxH] [--seed N] [--quality light|full|auto] [OUT_DIR]\n"
    "  writes the showcase pictures into OUT_DIR (default out/showcase); --size sets the world\n"
    "  pictures' size (default 540x960); the HUD and shop screens are shot at 360x640 and 1080x1920;\n"
    "  --quality picks the render pipeline (default: by screen size, as the game does)\n";

bool ParseSize(const std::string& text, glm::ivec2& size) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    // Exactly three conversions must succeed: 540x960 gives 3, 540x gives 2, and 540x960p gives 4
    // because the last %c catches trailing text.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X'))
        return false;
    // Both limits are inclusive, and size is written only after every check, so a rejected text
    // leaves the caller's default in place.
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    size = {w, h};
    return true;
}

bool ParseSeed(const std::string& text, uint32_t& seed) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    // An empty text needs its own test, since strtoul stops at its terminator and would pass as 0.
    // The minus sign is refused because strtoul accepts it and wraps the value to a large unsigned
    // one.
    if (text.empty() || *end != '\0' || text[0] == '-' || value > 0xffffffffUL) return false;
    seed = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Tessel::Pellow::Tools::ShowcaseOptions options;
    uint32_t seed = 7;
    bool haveDir = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        // Checked before the options are handled, so each ++i below stays inside argv.
        if ((arg == "--size" || arg == "--seed" || arg == "--quality") && i + 1 >= argc) {
            std::fprintf(stderr, "pellow_showcase: %s needs a value\n%s", arg.c_str(), Usage);
            return 2;
        }
        if (arg == "--size") {
            // The increment happens in the condition, so argv[i] in the message is already the
            // rejected value.
            if (!ParseSize(argv[++i], options.Size)) {
                std::fprintf(stderr, "pellow_showcase: --size expects WxH, got %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--quality") {
            const auto quality = Tessel::Pellow::App::ParseRenderQuality(argv[++i]);
            if (!quality) {
                std::fprintf(stderr, "pellow_showcase: --quality expects light, full or auto, got %s\n",
                             argv[i]);
                return 2;
            }
            options.Quality = *quality;
        } else if (arg == "--seed") {
            if (!ParseSeed(argv[++i], seed)) {
                std::fprintf(stderr, "pellow_showcase: --seed expects a number, got %s\n", argv[i]);
                return 2;
            }
        } else if (!arg.empty() && arg[0] != '-' && !haveDir) {
            options.OutDir = arg;
            haveDir = true;
        } else {
            std::fprintf(stderr, "pellow_showcase: unexpected argument %s\n%s", arg.c_str(), Usage);
            return 2;
        }
    }

    // Pictures need a GL context but no window, no sound and no analytics of the run.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // A last argument of 0 keeps a value already set in the environment, so a caller can choose
    // another driver; the consent below passes 1 and overrides it.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("PELLOW_ANALYTICS_CONSENT", "0", 1);

    // Seeded before the scene and game exist, so whatever they draw while being built and loaded
    // already follows the seed.
    Engine::Random::InitState(seed);
    Engine::SeedGuids(seed);
    Engine::EngineShaders::SetRoot(PELLOW_SOURCE_SHADERS);
    if (!Engine::AssetRoot::SetRoot(PELLOW_SOURCE_ASSETS)) {
        std::fprintf(stderr, "pellow_showcase: %s: expected an asset folder\n", PELLOW_SOURCE_ASSETS);
        return 2;
    }
    // Without workers every job runs on the main thread in a fixed order: the same pictures each run.
    Engine::JobScheduler::Init(0);
    int exitCode = 0;
    {
        // The inner block destroys the showcase, which holds references to the game and scene,
        // then those two, before the services below shut down.
        Engine::Scene scene;
        Tessel::Pellow::GameBootstrap game(scene);
        Engine::Problems problems;
        if (!game.Load(problems)) {
            Engine::JobScheduler::Shutdown();
            Engine::ExitWithProblems(problems);
        }
        Tessel::Pellow::Tools::Showcase showcase(scene, game, options);
        exitCode = showcase.Run() ? 0 : 1;
        // Also runs after a failed Run, listing the pictures recorded up to then.
        for (const std::string& path : showcase.Written())
            std::printf("pellow_showcase: wrote %s\n", path.c_str());
        game.Stop();
        scene.Clear();
    }
    Engine::Analytics::AnalyticsClient::Instance().Shutdown();
    Engine::AsyncReader::Shutdown();
    Engine::JobScheduler::Shutdown();
    return exitCode;
}
