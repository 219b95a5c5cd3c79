#include "game/systems/loot/LootPointSystem.h"

#include <algorithm>

#include "core/helpers/MemoryHelper.h"
#include "game/events/AddResourcesEvent.h"
#include "game/events/PlaySoundEffectEvent.h"
#include "game/framework/ChannelBus.h"

namespace Tessel::Pellow::Systems {

void LootPointSystem::Refresh(GlobalState& state) {
    if (state.Phase != GamePhase::BattleProgress) return;
    BattleState& battle = state.BattleState;
    if (battle.ActiveProcess.HasValue) return;
    if (battle.PlayerBag.Length() >= battle.BagCapacity) return;
    // Loot never sets the pacing time itself, so a heap drains frame after frame; only a trade or key
    // delivery an instant earlier holds it back.
    if (!battle.CanLoot()) return;

    const int id = FindLootPoint(battle);
    if (id >= 0) Transfer(battle, id);
}

int LootPointSystem::FindLootPoint(const BattleState& battle) {
    const glm::vec3 player = battle.ActivePlayerPtr().Position;
    for (int i = 0; i < battle.PersistentLootPoints.Length(); ++i) {
        const LootPoint& heap = battle.PersistentLootPoints[i];
        if (heap.Amount <= 0) continue;
        const float dz = heap.Center.y - player.z;
        const float dx = heap.Center.x - player.x;
        if (dz * dz + dx * dx <= heap.UseRadiusSq) return i;
    }
    return -1;
}

void LootPointSystem::Transfer(BattleState& battle, int id) {
    LootPoint& heap = battle.PersistentLootPoints[id];
    const int amount = std::min(battle.BagCapacity - battle.PlayerBag.Length(), heap.Amount);
    // Written back at once: the heap's objects leave with this event even if the bag turns out to
    // take fewer (another payout earlier in the frame may have filled it).
    heap.Amount -= amount;

    Events::AddResourcesEvent event;
    event.ToEnqueue = Corvane::Core::Helpers::MemoryHelper::Temporal<ResourceValue>(1);
    event.ToEnqueue[0] = {amount, heap.Currency};
    event.Mutation = ResourceMutation(ResourceMutationReason::Loot, {id, amount, 0});
    Framework::ChannelBus<Events::AddResourcesEvent>::Channel += event;
    Framework::ChannelBus<Events::PlaySoundEffectEvent>::Channel +=
        Events::PlaySoundEffectEvent{AudioEffectType::GemPickup};
}

}  // namespace Tessel::Pellow::Systems
