#include "game/systems/shops/ShopActivationSystem.h"

#include "game/events/SwapShopTypeEvent.h"
#include "game/framework/ChannelBus.h"

namespace Tessel::Pellow::Systems {

using Framework::ChannelBus;

void ShopActivationSystem::Refresh(GlobalState& state) {
    // A shop popup pauses play; nothing opens or closes behind it.
    if (state.Phase != GamePhase::BattleProgress) return;
    const BattleState& battle = state.BattleState;
    const Player& player = battle.ActivePlayerPtr();
    const auto& channel = ChannelBus<Events::SwapShopTypeEvent>::Channel;

    if (battle.ActiveShop.HasValue) {
        const int index = battle.ActiveShop.Value;
        // A shop the list no longer holds cannot hold the player either.
        const bool known = index >= 0 && index < battle.Shops.Length();
        if (!known || DistanceSq(battle.Shops[index], player.Position) > battle.Shops[index].UseRadiusSq)
            channel += Events::SwapShopTypeEvent(ShopType::None);
        return;
    }

    // Only a player who walks in opens a shop: one who closed the popup and stands still inside the
    // circle is not shown it again (the HUD's store button reopens it).
    if (player.Velocity < state.MaxProcessVelocity) return;
    const int index = FindShop(battle, player.Position);
    if (index >= 0) channel += Events::SwapShopTypeEvent(index, battle.Shops[index].Type);
}

float ShopActivationSystem::DistanceSq(const Shop& shop, glm::vec3 player) {
    const float dz = player.z - shop.Position.y;
    const float dx = player.x - shop.Position.x;
    return dz * dz + dx * dx;
}

int ShopActivationSystem::FindShop(const BattleState& battle, glm::vec3 player) {
    const Engine::JobList<Shop>& shops = battle.Shops;
    for (int i = 0; i < shops.Length(); ++i)
        if (DistanceSq(shops[i], player) < shops[i].UseRadiusSq) return i;
    return -1;
}

}  // namespace Tessel::Pellow::Systems
