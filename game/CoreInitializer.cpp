/*
 * Ties the game's lifetime to a scene component. Awake builds the state and then the systems that
 * work on it, Update steps them, and OnDestroy undoes both in reverse. A null _state marks a root
 * that never started or has ended, and the later callbacks then do nothing.
 */
#include "game/CoreInitializer.h"

#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/db/DbManager.h"
#include "game/social/SocialNetwork.h"

namespace Tessel::Pellow {

void CoreInitializer::RegisterComponent() {
    Engine::ComponentRegistry::Register<CoreInitializer>("CoreInitializer");
}

void CoreInitializer::SetReferences(Engine::Ref<Engine::Gfx::Camera> camera,
                                    Engine::Ref<Engine::Transform> canvas,
                                    Engine::Ref<Engine::AudioSource> source,
                                    Engine::Ref<Engine::AudioSource> backgroundSource) {
    _camera = camera;
    _canvas = canvas;
    _source = source;
    _backgroundSource = backgroundSource;
}

void CoreInitializer::Awake() {
    if (_dbManager == nullptr) {
        // The host loads the configuration before it builds the scene; without it there is no game to run.
        Engine::Log::Error("CoreInitializer: no configuration was given; the game does not start");
        return;
    }
    // The state must exist with its phase set, and the configuration be initialised, before the
    // systems' Init receives the state.
    _state = std::make_unique<GlobalState>(_camera, _canvas, *_dbManager, _source, _backgroundSource);
    _state->Phase = GamePhase::BattleWait;
    _dbManager->Init();
    SocialNetwork::Initialize();
    _systems = Systems::SystemList::Create(_additionalSystems);
    _systems.Init(*_state);
}

void CoreInitializer::Update() {
    if (_state == nullptr) return;
    _systems.Refresh(*_state);
}

void CoreInitializer::OnDestroy() {
    if (_state == nullptr) return;
    // Systems are disposed while the state is still alive, because their Dispose takes it.
    _systems.Dispose(*_state);
    _state->Dispose();
    _systems.Clear();
    _state.reset();
}

}  // namespace Tessel::Pellow
