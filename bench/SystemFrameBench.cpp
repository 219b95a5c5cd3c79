// One frame of the whole game on the largest field (7 x 7 patches) in steady play: the real game
// started headless from the shipped content, moved on to its fifth level through the next-level
// path, and a finger holding the joystick so the figure walks and melts in a slow circle. Each
// iteration is one host frame (systems, scene update, frame clear); the counters give every
// system's own mean time per frame in microseconds. On the main thread alone and on every
// hardware thread.
//
//   build/<dir>/bench/SystemFrameBench
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/AssetRoot.h"
#include "engine/base/Random.h"
#include "engine/base/StaticResets.h"
#include "engine/base/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/input/PointerQueue.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "game/CoreInitializer.h"
#include "game/GameBootstrap.h"
#include "game/GlobalState.h"
#include "game/events/SpawnNextLevelEvent.h"
#include "game/framework/ChannelBus.h"

namespace {

using namespace Tessel::Pellow;

constexpr int LargestFieldLevel = 4;  // the field grows by one patch a level up to 7 x 7

// Runs frames until the phase is reached (or the budget is spent); false when it never came.
bool RunUntil(Engine::HeadlessHost& host, const GlobalState& state, GamePhase phase, int budget) {
    for (int i = 0; i < budget && state.Phase != phase; ++i)
        host.RunFrame();
    return state.Phase == phase;
}

void SteadyPlayFrame(benchmark::State& bench, int workers) {
    Engine::StaticResets::ResetAll();
    Engine::Time::Reset();
    Engine::JobScheduler::Init(workers);
    Engine::Random::InitState(7);
    Engine::SeedGuids(7);
    Engine::AssetRoot::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path() / "assets");
    Engine::Gfx::Camera::SetScreenSize({540, 960});
    {
        Engine::Scene scene;
        GameBootstrap game(scene);
        Engine::Problems problems;
        if (!game.Load(problems)) {
            bench.SkipWithError(problems.ToString().c_str());
            Engine::JobScheduler::Shutdown();
            return;
        }
        Engine::UI::EventSystem events;
        events.Install();
        Engine::HeadlessHost host(scene);
        game.Start();
        GlobalState& state = *game.State();
        // The opening screen holds the game until a touch anywhere, as a player gives it.
        host.RunFrame();
        Engine::PointerQueue::Push({Engine::PointerEventType::Down, 1, {270.0f, 480.0f}});
        Engine::PointerQueue::Push({Engine::PointerEventType::Up, 1, {270.0f, 480.0f}});
        if (!RunUntil(host, state, GamePhase::BattleProgress, 3000)) {
            bench.SkipWithError("the first level never reached play");
        } else {
            // Straight to the largest field, the way a finished teleport gets there.
            state.BattleState.IslandId = LargestFieldLevel - 1;
            state.Phase = GamePhase::TeleportAwait;
            Framework::ChannelBus<SpawnNextLevelEvent>::Channel += SpawnNextLevelEvent{};
            RunUntil(host, state, GamePhase::BattleProgress, 10);

            // A finger on the lower half of the screen, circling slowly: walking and melting.
            const glm::vec2 centre(270.0f, 240.0f);
            Engine::PointerQueue::Push({Engine::PointerEventType::Down, 0, centre});
            float angle = 0.0f;
            auto steer = [&] {
                angle += 0.01f;
                Engine::PointerQueue::Push({Engine::PointerEventType::Drag, 0,
                                            centre + 80.0f * glm::vec2(std::cos(angle), std::sin(angle))});
            };
            for (int i = 0; i < 240; ++i) {  // warm-up: the first melts, pools filled, caches warm
                steer();
                host.RunFrame();
            }

            const Systems::SystemList& systems = game.Root()->GameSystems();
            std::vector<double> timings;
            systems.SetTimings(&timings);
            for (auto _ : bench) {
                steer();
                host.RunFrame();
            }
            systems.SetTimings(nullptr);
            Engine::JobScheduler::CompleteAll();

            const double frames = static_cast<double>(bench.iterations());
            for (int i = 0; i < systems.Count() && i < static_cast<int>(timings.size()); ++i) {
                const auto& entry = systems.EntryAt(i);
                char name[96];
                std::snprintf(name, sizeof name, "%02d_%.*s_us", entry.Position,
                              static_cast<int>(entry.Name.size()), entry.Name.data());
                bench.counters[name] = benchmark::Counter(timings[static_cast<size_t>(i)] * 1e6 / frames);
            }
            bench.counters["phase_play"] = state.Phase == GamePhase::BattleProgress ? 1 : 0;
        }
        Engine::PointerQueue::Clear();
        game.Stop();
        scene.Clear();
    }
    Engine::JobScheduler::Shutdown();
}

}  // namespace

BENCHMARK_CAPTURE(SteadyPlayFrame, MainThread, 0)->Unit(benchmark::kMicrosecond)->Iterations(1200);
BENCHMARK_CAPTURE(SteadyPlayFrame, AllThreads, -1)->Unit(benchmark::kMicrosecond)->Iterations(1200);

BENCHMARK_MAIN();
