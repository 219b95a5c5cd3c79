// Scripted steady play of the real game, headless, for the frame benchmark, the allocation test and
// the inline-against-workers comparison: the shipped content is loaded, the first level reaches play,
// the game jumps to the 7 x 7 field the way a finished teleport gets there, and then every frame a
// finger on the joystick walks the figure patch by patch over the snow (a serpentine through the
// patch centres, so the flame always finds fresh snow) while gold and gears fly to the HUD.
//
// Usage:
//   Testing::SteadyPlay play({.Workers = 0});
//   if (!play.Start(&error)) ...;
//   for (...) play.Frame();               // one host frame, steering and flights included
//   play.InPlay();                        // the frame ran in play: no shop, no teleport, no pause
// Deterministic for a seed and a worker count; the game's own code is identical with 0 and N workers.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "app/autoplay/NavGrid.h"
#include "app/autoplay/TouchDriver.h"
#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/base/Random.h"
#include "engine/base/StaticResets.h"
#include "engine/base/Time.h"
#include "engine/fx/EngineShaders.h"
#include "engine/gfx/Camera.h"
#include "engine/input/PointerQueue.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EventSystem.h"
#include "game/CoreInitializer.h"
#include "game/GameBootstrap.h"
#include "game/GlobalState.h"
#include "game/events/SpawnNextLevelEvent.h"
#include "game/events/SpawnWorldToUIAnimationEvent.h"
#include "game/framework/ChannelBus.h"

#ifndef PELLOW_SOURCE_DIR
#error "SteadyPlay needs PELLOW_SOURCE_DIR, the absolute source folder, from the build"
#endif

namespace Tessel::Pellow::Testing {

struct SteadyPlayDesc {
    int Workers = 0;              // job scheduler workers (-1: the scheduler's default)
    int Level = 4;                // level index to play; the field reaches 7 x 7 patches at 4
    uint64_t Seed = 7;            // game randomness and object ids
    int FlightEvery = 45;         // frames between two gains that fly to the HUD (0: none)
    bool Walk = true;             // false: no finger, the figure stands where the level put it
    glm::ivec2 Screen{540, 960};  // screen size the camera and the UI lay out for
};

class SteadyPlay {
public:
    explicit SteadyPlay(SteadyPlayDesc desc = {}) : _desc(desc) {}
    SteadyPlay(const SteadyPlay&) = delete;
    SteadyPlay& operator=(const SteadyPlay&) = delete;
    ~SteadyPlay() { Stop(); }

    static std::filesystem::path SourceDir() { return PELLOW_SOURCE_DIR; }

    // Loads and starts the game and brings it into play on the chosen level. False with a reason.
    bool Start(std::string* error) {
        Engine::StaticResets::ResetAll();
        Engine::Time::Reset();
        Engine::JobScheduler::Init(_desc.Workers);
        Engine::Random::InitState(_desc.Seed);
        Engine::SeedGuids(_desc.Seed);
        _started = true;
        if (!Engine::AssetRoot::SetRoot(SourceDir() / "assets")) return Fail(error, "no asset folder");
        Engine::EngineShaders::SetRoot(SourceDir() / "shaders");
        Engine::Gfx::Camera::SetScreenSize(_desc.Screen);
        _scene = std::make_unique<Engine::Scene>();
        _game = std::make_unique<GameBootstrap>(*_scene);
        Engine::Problems problems;
        if (!_game->Load(problems)) return Fail(error, problems.ToString());
        _events = std::make_unique<Engine::UI::EventSystem>();
        _events->Install();
        _host = std::make_unique<Engine::HeadlessHost>(*_scene);
        _game->Start();
        // The opening screen holds the game until a touch anywhere, as a player gives it.
        _host->RunFrame();
        App::TouchDriver::TapAt(glm::vec2(_desc.Screen) * 0.5f, 1);
        if (!RunUntilPlay(3000)) return Fail(error, "the first level never reached play");
        if (_desc.Level > 0 && !ChangeLevel(_desc.Level))
            return Fail(error, "the chosen level never reached play");
        if (!_desc.Walk) return true;
        PlanRoute();
        if (_route.empty()) return Fail(error, "the level has no snow patch to walk over");
        Engine::PointerQueue::Push({Engine::PointerEventType::Down, 0, StickCentre()});
        return true;
    }

    // Straight to `level` (from 0), the way a finished teleport gets there: the current level is torn
    // down and the new one spawned. False when play never came back.
    bool ChangeLevel(int level) {
        GlobalState& state = *_game->State();
        state.BattleState.IslandId = level - 1;
        state.Phase = GamePhase::TeleportAwait;
        Framework::ChannelBus<SpawnNextLevelEvent>::Channel += SpawnNextLevelEvent{};
        _host->RunFrame();
        return RunUntilPlay(30);
    }

    // One host frame: steer towards the next patch, now and then a gain that flies to the HUD. The
    // camera's fly-over, which the first steps into a new field start, is skipped with a tap the
    // way a player skips it, so walking goes on.
    void Frame() {
        if (_game->State()->Phase == GamePhase::FieldObserve)
            App::TouchDriver::TapAt(glm::vec2(_desc.Screen) * 0.5f, 1);
        if (_desc.Walk) Steer();
        if (_desc.FlightEvery > 0 && _frame % _desc.FlightEvery == 0) {
            const auto currency = (_frame / _desc.FlightEvery) % 2 == 0 ? Systems::CurrencyType::Gold
                                                                        : Systems::CurrencyType::Gears;
            Framework::ChannelBus<Events::SpawnWorldToUIAnimationEvent>::Channel +=
                Events::SpawnWorldToUIAnimationEvent(
                    Systems::ResourceMutation(Systems::ResourceMutationReason::Exchanger, {0, 0, 0}),
                    currency, 0.0f);
        }
        _host->RunFrame();
        ++_frame;
    }

    // The last frame ran in play: the level is on, no shop is open, no process holds the player.
    bool InPlay() const {
        const GlobalState& state = *_game->State();
        return state.Phase == GamePhase::BattleProgress && !state.BattleState.ActiveShop.HasValue;
    }
    bool FlameFiring() const { return _game->State()->BattleState.FireActive; }

    GameBootstrap& Game() { return *_game; }
    GlobalState& State() { return *_game->State(); }
    Engine::Scene& Scene() { return *_scene; }
    Engine::HeadlessHost& Host() { return *_host; }
    int RouteIndex() const { return _next; }

    void Stop() {
        if (!_started) return;
        _started = false;
        Engine::PointerQueue::Clear();
        if (_game) _game->Stop();
        if (_scene) _scene->Clear();
        _host.reset();
        _events.reset();
        _game.reset();
        _scene.reset();
        Engine::JobScheduler::Shutdown();
    }

private:
    // The thumb rests at (270, 240) of a 540 x 960 screen and reaches 120 pixels, past the joystick's
    // rim (full deflection); other screen sizes scale both.
    glm::vec2 StickCentre() const { return glm::vec2(_desc.Screen) * glm::vec2(0.5f, 0.25f); }
    float StickReach() const { return static_cast<float>(_desc.Screen.x) * (120.0f / 540.0f); }
    static constexpr float Arrived = 0.35f;  // world units from a waypoint

    bool Fail(std::string* error, std::string why) {
        if (error) *error = std::move(why);
        return false;
    }

    bool RunUntilPlay(int budget) {
        const GlobalState& state = *_game->State();
        for (int i = 0; i < budget && state.Phase != GamePhase::BattleProgress; ++i)
            _host->RunFrame();
        return state.Phase == GamePhase::BattleProgress;
    }

    // Patch centres row by row, every other row backwards, joined by the shortest walkable paths
    // (round the camp buildings, so no shop opens): one list of waypoints, made once.
    void PlanRoute() {
        const auto& battle = _game->State()->BattleState;
        _nav.Build(battle, App::NavGrid::CampBuildingZones(battle));

        const glm::ivec2 size = battle.Field.Size;
        const glm::vec3 start = battle.ActivePlayerPtr().Position;
        glm::vec2 from(start.x, start.z);
        _route.clear();
        for (int y = 0; y < size.y; ++y)
            for (int k = 0; k < size.x; ++k) {
                const int x = y % 2 == 0 ? k : size.x - 1 - k;
                const size_t id = static_cast<size_t>(x + y * size.x);
                if (id >= battle.SnowGrid.size() || battle.SnowGrid[id] == nullptr) continue;
                const auto* filter = battle.SnowGrid[id]->Filter.Get();
                if (filter == nullptr) continue;
                const glm::vec3 p = filter->GetTransform().Position();
                if (!_nav.DistancesFrom(from)) continue;
                const auto goal = _nav.BestNodeWithin({p.x, p.z}, 1.5f);
                if (!goal) continue;
                const std::vector<glm::vec2> path = _nav.PathTo(*goal);
                if (path.empty()) continue;
                _route.insert(_route.end(), path.begin() + 1, path.end());
                from = path.back();
            }
        _next = 0;
    }

    void Steer() {
        const glm::vec3 p = _game->State()->BattleState.ActivePlayerPtr().Position;
        const glm::vec2 player(p.x, p.z);
        // Waypoints the figure already passed count as reached: walk on to the farthest one near it.
        while (_next + 1 < static_cast<int>(_route.size()) &&
               glm::length(_route[static_cast<size_t>(_next)] - player) < Arrived)
            ++_next;
        const glm::vec2 to = _route[static_cast<size_t>(_next)] - player;
        const float distance = glm::length(to);
        if (distance < Arrived && _next + 1 == static_cast<int>(_route.size())) {
            // The end of the route: walk it back the other way.
            std::reverse(_route.begin(), _route.end());
            _next = 0;
        }
        const glm::vec2 direction = distance > 1e-4f ? to / distance : glm::vec2(1.0f, 0.0f);
        // The stick's x is world x and its y world z.
        Engine::PointerQueue::Push(
            {Engine::PointerEventType::Drag, 0, StickCentre() + direction * StickReach()});
    }

    SteadyPlayDesc _desc;
    bool _started = false;
    std::unique_ptr<Engine::Scene> _scene;
    std::unique_ptr<GameBootstrap> _game;
    std::unique_ptr<Engine::UI::EventSystem> _events;
    std::unique_ptr<Engine::HeadlessHost> _host;
    App::NavGrid _nav;
    std::vector<glm::vec2> _route;
    int _next = 0;
    int _frame = 0;
};

}  // namespace Tessel::Pellow::Testing
