// Builds a running game in a scene: loads the configuration and the game scene from the asset
// folder, hands the configuration to the game root and starts it. Every host and the integration
// tests start the game this way.
//
// Usage:
//   Engine::Problems problems;
//   Tessel::Pellow::GameBootstrap game(scene);
//   if (!game.Load(problems)) Engine::ExitWithProblems(problems);   // exit code 2
//   game.Start();                                                     // first frame builds level 0
// Engine::AssetRoot must point at the asset folder first.
#pragma once

#include <memory>
#include <string_view>

#include "engine/assets/Problems.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"

namespace Tessel::Pellow {

class CoreInitializer;
class DbManager;
class GlobalState;

class GameBootstrap {
public:
    static constexpr std::string_view ScenePath = "scenes/Game.json";

    explicit GameBootstrap(Engine::Scene& scene);
    ~GameBootstrap();
    GameBootstrap(const GameBootstrap&) = delete;
    GameBootstrap& operator=(const GameBootstrap&) = delete;

    // Loads everything the game reads; false with every problem found when the content is bad.
    bool Load(Engine::Problems& problems);
    // Creates the live game scene from its template; the game root starts at once. Returns the root.
    CoreInitializer* Start();
    // Destroys the live game scene (the root disposes its systems and state).
    void Stop();

    CoreInitializer* Root() const;
    GlobalState* State() const;
    DbManager* Configuration() const { return _db.get(); }
    Engine::GameObject* SceneRoot() const { return _live.Get(); }

private:
    Engine::Scene& _scene;
    Engine::PrefabLoader _prefabs;
    std::unique_ptr<DbManager> _db;
    Engine::GameObject* _template = nullptr;
    Engine::Ref<Engine::GameObject> _live;
    // Found once at Start: hosts ask for the state every frame, and a search of the live tree
    // passes the whole interface before it reaches the root.
    Engine::Ref<CoreInitializer> _root;
};

}  // namespace Tessel::Pellow
