// Holds the player still while the level-end teleport plays and, after its time has run, asks for
// the next level.
#pragma once

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"

namespace Tessel::Pellow::Systems {

class TeleportAnimationSystem final : public IGameSystem<GlobalState> {
public:
    static constexpr float TeleportDuration = 2.5f;  // real seconds

    void Init(GlobalState&) override {}
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}
};

}  // namespace Tessel::Pellow::Systems
