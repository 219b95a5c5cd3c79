// Picks up the key gems lying near the player, snow or not: one per frame, announced as a resource
// event that the level life cycle counts and the resource flights carry to the HUD. A pickup chimes
// and gives a short buzz.
#pragma once

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"

namespace Tessel::Pellow::Systems {

class KeyCollectSystem final : public IGameSystem<GlobalState> {
public:
    static constexpr float PickUpRadiusSq = 6.25f;  // radius 2.5 in the ground plane

    void Init(GlobalState&) override {}
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}

    // The first key gem within reach in the ground plane (height ignored), or -1.
    static int FindKeyGem(const BattleState& battle);
};

}  // namespace Tessel::Pellow::Systems
