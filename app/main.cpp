// pellow: parses the host options, picks the platform backend and runs the game.
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/host/HostOptions.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/jobs/Memory.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/scene/Scene.h"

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

    Engine::JobScheduler::Init(options.Workers);
    int exitCode = 0;
    {
        Engine::Scene scene;
        Engine::HeadlessHost host(scene);
        const int frames = options.Frames > 0 ? options.Frames : 180;
        std::printf("pellow: headless host, %d frames at %.4f s, %d job workers\n", frames, host.FixedStep(),
                    Engine::JobScheduler::WorkerCount());
        host.Run(frames);
        std::printf("pellow: ran %d frames, %.2f s of game time\n", host.FramesRun(), Engine::Time::GameTime());
        scene.Clear();
    }
    Engine::JobScheduler::Shutdown();
    if (Engine::Memory::ReportLeaks() > 0) exitCode = 1;
    return exitCode;
}
