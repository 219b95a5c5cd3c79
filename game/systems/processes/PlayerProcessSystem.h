// Watches the player's running timed process: drops it when the player walks out of its circle or
// moves too fast, and once its end time has passed clears it and announces its completion on the
// channel of its type, for the owning system to apply later in the same frame.
#pragma once

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"
#include "game/systems/battle/BattleState.h"
#include "game/systems/processes/PlayerProcessDescription.h"

namespace Tessel::Pellow::Systems {

class PlayerProcessSystem final : public IGameSystem<GlobalState> {
public:
    void Init(GlobalState&) override {}
    // Runs in every phase: a process started before a phase change still ends on time, and its
    // event waits in the channel until its consumer runs again.
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}

    // The per-frame check at game time `now` against the speed limit `maxProcessVelocity`.
    static void HandleActiveProcess(BattleState& battleState, float maxProcessVelocity, float now);

    // A cancelled process is simply dropped: no event, and the payload block stays as it was.
    static void CancelActiveProcess(PlayerProcessDescription& process);
    // Pushes the completion event of the process's type; an unknown type pushes nothing.
    static void CompleteActiveProcess(PlayerProcessDescription& process);
};

}  // namespace Tessel::Pellow::Systems
