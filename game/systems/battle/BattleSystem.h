// Moves the player over walkable ground (the camp, the bridge and the snow patches), turns the figure
// toward the stick or a forced target, and copies the gun's fire line of the frame into the battle
// state for the melting. Acts only while the level is in play.
#pragma once

#include <glm/vec3.hpp>

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"
#include "game/systems/battle/BattleState.h"
#include "game/systems/world/LevelViewState.h"

namespace Tessel::Pellow::Systems {

class BattleSystem final : public IGameSystem<GlobalState> {
public:
    static constexpr float LookAheadDistance = 0.5f;  // the walk test probes this far past the target
    // A player caught outside the walkable area is pushed back against its step this many steps per second.
    static constexpr float PushBackRate = 200.35f;
    // Turning rates: while steering the figure faces the stick at once; after release it settles slowly.
    static constexpr float SteerTurnRate = 100.0f;
    static constexpr float SettleTurnRate = 5.5f;

    void Init(GlobalState&) override {}
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}

    // One step of the player along the stick direction of this frame, `deltaTime` seconds of game time.
    static void HandleMovement(BattleState& battleState, float deltaTime);
    // Takes at most one ForceViewAtPointEvent and makes its direction the facing to turn to.
    static void HandleForcePlayerRotationEvent(BattleState& battleState);
    // Replaces the fire lists with the player view's shot of this frame (one entry each).
    static void RefreshFireParams(BattleState& battleState, const LevelViewState& viewState);

    // Whether `position + deltaOffset` may be stepped on by a player standing at `player`. Inside the
    // field only cells that carry a snow patch are walkable; outside it, the camp and the bridge.
    static bool IsWalkable(const BattleState& battleState, glm::vec3 player, glm::vec3 position,
                           glm::vec3 deltaOffset);
};

}  // namespace Tessel::Pellow::Systems
