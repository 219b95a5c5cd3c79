/*
 * In the battle phase, finds a gem in reach, takes it off the loot list and turns it into events:
 * one key to add, a sound and a vibration. The key count itself is not changed here.
 */
#include "game/systems/keys/KeyCollectSystem.h"

#include "core/helpers/MemoryHelper.h"
#include "game/events/AddResourcesEvent.h"
#include "game/events/PlaySoundEffectEvent.h"
#include "game/events/PlayVibrationEvent.h"
#include "game/framework/ChannelBus.h"

namespace Tessel::Pellow::Systems {

void KeyCollectSystem::Refresh(GlobalState& state) {
    if (state.Phase != GamePhase::BattleProgress) return;
    BattleState& battle = state.BattleState;
    const int index = FindKeyGem(battle);
    if (index < 0) return;

    // The resource flight removes the gem's object from the view list the same way, so the two lists
    // stay index for index.
    battle.KeyGemsLoot.RemoveAtSwapBack(index);

    Events::AddResourcesEvent event;
    event.ToEnqueue = Corvane::Core::Helpers::MemoryHelper::Temporal<ResourceValue>(1);
    event.ToEnqueue[0] = {1, CurrencyType::Keys};
    // The index is the gem's slot before the removal. With five gems and index 1, the last gem has
    // just moved from slot 4 to slot 1, and the view list needs the same 1 to repeat that swap.
    event.Mutation = ResourceMutation(ResourceMutationReason::Key, {index, 0, 0});
    Framework::ChannelBus<Events::AddResourcesEvent>::Channel += event;
    Framework::ChannelBus<Events::PlaySoundEffectEvent>::Channel +=
        Events::PlaySoundEffectEvent{AudioEffectType::GemPickup};
    Framework::ChannelBus<Events::PlayVibrationEvent>::Channel +=
        Events::PlayVibrationEvent{VibrationType::Short};
}

int KeyCollectSystem::FindKeyGem(const BattleState& battle) {
    const glm::vec3 player = battle.ActivePlayerPtr().Position;
    for (int i = 0; i < battle.KeyGemsLoot.Length(); ++i) {
        const glm::vec3 gem = battle.KeyGemsLoot[i];
        const float dz = player.z - gem.z;
        const float dx = player.x - gem.x;
        // The edge counts as in reach: offsets of 1.5 and 2 give 2.25 + 4 = 6.25.
        if (dz * dz + dx * dx <= PickUpRadiusSq) return i;
    }
    return -1;
}

}  // namespace Tessel::Pellow::Systems
