// Hands the collected keys to the level-end teleport one by one while the player stands near it, and
// starts the teleport when the delivered count meets the level's condition. Each delivery buzzes;
// the teleport's start sounds its sweep and buzzes long.
#pragma once

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"

namespace Tessel::Pellow::Systems {

class KeyApplySystem final : public IGameSystem<GlobalState> {
public:
    static constexpr float DeliveryRadiusSq = 6.25f;  // radius 2.5, height included
    static constexpr float TeleportVfxDuration = 4.0f;
    static constexpr float TeleportVfxDelay = 0.75f;  // game seconds after the last delivery

    void Init(GlobalState&) override {}
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}
};

}  // namespace Tessel::Pellow::Systems
