// Brings the scene in line with the simulation once per frame, after every gameplay system: the
// player's figure, gun, flame and bag, the process progress bar, the level effects and the sleep
// point labels. It only reads the battle state; the views hold no game state of their own.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"
#include "game/systems/resources/ResourceMutation.h"
#include "game/systems/world/LevelViewState.h"

namespace Tessel::Pellow::Systems {

class WorldSyncSystem final : public IGameSystem<GlobalState> {
public:
    // Sleep point labels show once this many seconds of real time passed since the last sleep.
    static constexpr float SleepLabelCooldown = 15.0f;

    // Creates one instance of every level effect, indexed by effect type, kept across levels.
    void Init(GlobalState& state) override;
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}

    // Where the objects of a resource change appear in the world (zero without a world source).
    static glm::vec3 ResourceMutationToUISpawnPosition(const LevelViewState& viewState,
                                                       const ResourceMutation& mutation);
    // Where the objects of a resource change land in the world; w is the scale they arrive at.
    static glm::vec4 ResourceMutationToDestinationPosition(const GlobalState& state,
                                                           const ResourceMutation& mutation);

    // The frame's steps, in the order Refresh runs them.
    static void SyncPlayer(GlobalState& state);
    static void SyncWeapon(GlobalState& state);
    static void SyncProgressBar(GlobalState& state);
    static void UpdateBagAnimation(GlobalState& state);
    static void HandleBagShowRequest(GlobalState& state);
    static void HandleBagHideRequest(GlobalState& state);
    static void HandleRotationRequest(GlobalState& state);
    static void HandleVfxRequests(GlobalState& state);
    static void SyncSleepPointLabels(GlobalState& state);

    // Snaps the bag root to `from` (xyz position, w uniform scale) and starts easing it to `to`.
    static void StartBagAnimation(GlobalState& state, glm::vec4 from, glm::vec4 to, float duration,
                                  bool hide);
};

}  // namespace Tessel::Pellow::Systems
