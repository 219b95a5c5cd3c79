// The flights of gold, gears and keys from the place of a gain to their HUD counters: turns the life
// cycle's flight requests into pooled objects that fan out and home in, moves them with one parallel
// job per currency, and returns the arrived ones to their pools with a bounce of the counter.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/jobs/JobHandle.h"
#include "engine/jobs/JobList.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TransformBatch.h"
#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"
#include "game/systems/resources/CurrencyType.h"
#include "game/systems/world/FlyingCurrencyData.h"
#include "game/systems/world/FlyingCurrencyState.h"
#include "game/systems/world/LevelViewState.h"

namespace Tessel::Pellow::Systems {

class ResourceToUIAnimationSystem final : public IGameSystem<GlobalState> {
public:
    static constexpr float GoldSpeed = 15.5f;     // homing distance per second
    static constexpr float DefaultSpeed = 11.5f;  // gears and keys
    static constexpr float RotationSpeed = 5.0f;  // radians per second
    static constexpr float CollectDistanceSq = 0.25f;
    static constexpr float TangentSpeed = 0.45f;    // growth of the push phase per second
    static constexpr float TangentOffSq = 7.5625f;  // no sideways push within 2.75 of the counter

    // Moves one flying object: homes in on `Point` (never past it), pushed sideways until close, spun
    // about its own axis and shrunk over the last part of the approach. Each invocation touches only
    // its own entry and transform.
    struct FlyJob {
        glm::vec3 Point{0.0f};
        float Speed = 0.0f;          // homing distance this frame
        float RotationSpeed = 0.0f;  // spin angle this frame
        float CollectDistanceSq = 0.0f;
        float TangentDt = 0.0f;  // growth of Lifetime this frame
        float DeltaTime = 0.0f;
        float TangentOffSq = 0.0f;
        Engine::JobList<FlyingCurrencyData> CoinsData;  // indexed like the transforms

        void Execute(int index, Engine::TransformAccess& transform) const;
    };

    void Init(GlobalState&) override {}
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}

    // Queues every pending flight request with its start time.
    static void HandleSpawnEvents(LevelViewState& viewState);
    // Starts every queued flight whose time has come. `points` holds the world point of each
    // currency's counter, indexed by currency.
    static void ProcessSpawnQueue(LevelViewState& viewState, const glm::vec3 (&points)[4]);

    // A spray of 8 to 12 coins at `action` that fans out sideways of the way to `destination`.
    static void HandleNewCoins(glm::vec3 destination, glm::vec3 action, FlyingCurrencyState& state);
    // As the coins, with gears spreading half as far to the other side.
    static void HandleNewGears(glm::vec3 destination, glm::vec3 action, FlyingCurrencyState& state);
    // The key gem lying in the field (index mutationData.x of KeyGems) takes off from where it lies.
    static void HandleNewKeys(LevelViewState& viewState, glm::ivec3 mutationData, FlyingCurrencyState& state);

    // Schedules the state's FlyJob after `handle` and replaces `handle` with it; nothing when empty.
    static void SetupJob(FlyingCurrencyState& state, glm::vec3 point, float speedFactor,
                         Engine::JobHandle& handle);

    // Takes the arrived objects out of the state back into the pool keyed by TKey (into `garbage`
    // when the pool is full) and bounces the counter of `currency` once if any arrived.
    template <class TKey>
    static void ClearUnusedTransforms(FlyingCurrencyState& state, CurrencyType currency,
                                      std::vector<Engine::Ref<Engine::GameObject>>& garbage);
};

}  // namespace Tessel::Pellow::Systems
