// Notices the player walking into a shop's circle and out of it again (system 11). It only announces
// both with a SwapShopTypeEvent; the level life cycle, later in the frame, opens and closes the shop.
#pragma once

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"
#include "game/systems/battle/BattleState.h"
#include "game/systems/battle/Shop.h"

namespace Tessel::Pellow::Systems {

class ShopActivationSystem final : public IGameSystem<GlobalState> {
public:
    void Init(GlobalState&) override {}
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}

    // Squared ground-plane distance from the player to the point where a shop's customer stands.
    static float DistanceSq(const Shop& shop, glm::vec3 player);
    // The first shop whose circle strictly holds `player`, or -1: on the rim is still outside.
    static int FindShop(const BattleState& battle, glm::vec3 player);
};

}  // namespace Tessel::Pellow::Systems
