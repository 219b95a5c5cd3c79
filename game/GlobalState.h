// The root state of the game: every sub-state the systems share, the phase that gates them, and the
// scene references the root component was given. Built once at start-up with all its long-lived
// containers; a level change clears and refills it in place.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/gfx/Camera.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "game/CameraShake.h"
#include "game/GamePhase.h"
#include "game/IRootState.h"
#include "game/ObserveState.h"
#include "game/systems/battle/BattleState.h"
#include "game/systems/level/PlayHold.h"
#include "game/systems/render/WorldRenderState.h"
#include "game/systems/streaming/StreamingState.h"
#include "game/systems/world/LevelViewState.h"

namespace Tessel::Pellow {

class DbManager;

class GlobalState final : public IRootState {
public:
    // The configuration must be loaded (its Init need not have run): the purchase tables are sized
    // from the boost and gun databases.
    GlobalState(Engine::Ref<Engine::Gfx::Camera> camera, Engine::Ref<Engine::Transform> canvasRoot,
                Tessel::Pellow::DbManager& dbManager, Engine::Ref<Engine::AudioSource> audioSource,
                Engine::Ref<Engine::AudioSource> backgroundAudioSource);
    GlobalState(const GlobalState&) = delete;
    GlobalState& operator=(const GlobalState&) = delete;

    Systems::BattleState BattleState;
    Systems::LevelViewState LevelViewState;
    Pellow::ObserveState ObserveState;
    Systems::StreamingState StreamingState;
    Systems::WorldRenderState WorldRenderState;
    GamePhase Phase = GamePhase::Opening;
    glm::vec3 CameraPosition{0.0f};  // resting position of the camera, before any shake
    Pellow::CameraShake CameraShake;
    float PhaseSwitchTime = 0.0f;  // real time of the last field spawn, or switch into sleep or teleport
    float MaxProcessVelocity = 0.0f;
    float GarbageClearStartTime = 0.0f;  // game time before which no garbage is destroyed

    Engine::Ref<Engine::Gfx::Camera> Camera() const { return _camera; }
    Engine::Ref<Engine::Transform> CanvasRoot() const override { return _canvasRoot; }
    Tessel::Pellow::DbManager& DbManager() const override { return *_dbManager; }
    Engine::Ref<Engine::AudioSource> AudioSource() const { return _audioSource; }
    Engine::Ref<Engine::AudioSource> BackgroundAudioSource() const { return _backgroundAudioSource; }
    // Whether a screen holds play, and the hold itself (shared so a screen can keep a weak link).
    const std::shared_ptr<Systems::PlayHold>& PlayHold() const { return _playHold; }

    // Releases every container; safe to call twice.
    void Dispose();

private:
    Engine::Ref<Engine::Gfx::Camera> _camera;
    Engine::Ref<Engine::Transform> _canvasRoot;
    Tessel::Pellow::DbManager* _dbManager;
    Engine::Ref<Engine::AudioSource> _audioSource;
    Engine::Ref<Engine::AudioSource> _backgroundAudioSource;
    std::shared_ptr<Systems::PlayHold> _playHold = std::make_shared<Systems::PlayHold>();
};

}  // namespace Tessel::Pellow
