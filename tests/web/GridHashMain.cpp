// Prints the fingerprint of the field grid the desktop build generates for each seed and level
// given, one "seed level fingerprint" line each, for the web test to compare with the browser's.
//
// Usage: pellow_grid_hash ASSETS_DIR SEED:LEVEL...
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/WebMainSupport.h"
#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/scene/Scene.h"
#include "game/GameBootstrap.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ASSETS_DIR SEED:LEVEL...\n", argv[0]);
        return 2;
    }
    if (!Engine::AssetRoot::SetRoot(argv[1])) {
        std::fprintf(stderr, "%s: not an asset folder\n", argv[1]);
        return 2;
    }
    Engine::JobScheduler::Init(0);
    int code = 0;
    {
        Engine::Scene scene;
        Tessel::Pellow::GameBootstrap game(scene);
        Engine::Problems problems;
        if (!game.Load(problems) || game.Configuration() == nullptr) {
            std::fprintf(stderr, "the content did not load\n");
            code = 2;
        } else {
            for (int i = 2; i < argc; ++i) {
                const std::string arg = argv[i];
                const size_t colon = arg.find(':');
                if (colon == std::string::npos) {
                    std::fprintf(stderr, "%s: expected SEED:LEVEL\n", argv[i]);
                    code = 2;
                    break;
                }
                const auto seed =
                    static_cast<uint32_t>(std::strtoul(arg.substr(0, colon).c_str(), nullptr, 10));
                const int level = std::atoi(arg.substr(colon + 1).c_str());
                std::printf(
                    "%u %d %s\n", seed, level,
                    Tessel::Pellow::App::FieldGridHashText(*game.Configuration(), seed, level).c_str());
            }
        }
        scene.Clear();
    }
    Engine::JobScheduler::Shutdown();
    return code;
}
