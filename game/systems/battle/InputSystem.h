// Turns the joystick event of the frame into the movement direction the battle state holds: a unit
// direction in the ground plane and the squared deflection, which is also the player's speed.
#pragma once

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"
#include "game/systems/battle/BattleState.h"

namespace Tessel::Pellow::Systems {

class InputSystem final : public IGameSystem<GlobalState> {
public:
    void Init(GlobalState&) override {}
    // Every phase: the stick is read even while the player cannot move, so a release during a pause
    // does not leave a stale direction behind.
    void Refresh(GlobalState& state) override { HandleInput(state.BattleState); }
    void Dispose(GlobalState&) override {}

    // Takes at most one UIJoystickInputEvent; further events wait for later frames. No event means the
    // stick is centred: direction (0, 0), deflection 0.
    static void HandleInput(BattleState& battleState);
};

}  // namespace Tessel::Pellow::Systems
