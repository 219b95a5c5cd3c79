#include "game/systems/keys/KeyApplySystem.h"

#include <glm/geometric.hpp>

#include "engine/base/Time.h"
#include "game/events/PlaySoundEffectEvent.h"
#include "game/events/PlayVibrationEvent.h"
#include "game/events/StartBagExchangeAnimationEvent.h"
#include "game/events/StartTeleportAnimationEvent.h"
#include "game/events/SyncVfxStartEvent.h"
#include "game/framework/ChannelBus.h"

namespace Tessel::Pellow::Systems {

using Framework::ChannelBus;

void KeyApplySystem::Refresh(GlobalState& state) {
    if (state.Phase != GamePhase::BattleProgress) return;
    BattleState& battle = state.BattleState;
    const int32_t keys = battle.Resources[static_cast<int>(CurrencyType::Keys)];
    const int32_t used = battle.UsedKeyGems;
    // Deliveries count up to the collected keys and never lower them.
    if (keys == 0 || used >= keys) return;
    // Shares its pacing time with the exchangers, so a trade an instant earlier delays a delivery.
    if (!battle.CanApplyKey()) return;
    const glm::vec3 offset = battle.ActivePlayerPtr().Position - battle.LevelEndPoint;
    if (glm::dot(offset, offset) > DeliveryRadiusSq) return;

    battle.LastProcessDataTime = Engine::Time::RealTimeSinceStartup();
    battle.UsedKeyGems = used + 1;
    ChannelBus<Events::StartBagExchangeAnimationEvent>::Channel += Events::StartBagExchangeAnimationEvent{
        CurrencyType::Keys, ResourceMutation(ResourceMutationReason::Key, {used, 0, 0})};

    if (battle.KeyGemsCondition != battle.UsedKeyGems) {
        ChannelBus<Events::PlayVibrationEvent>::Channel += Events::PlayVibrationEvent{VibrationType::Medium};
        return;
    }
    ChannelBus<Events::SyncVfxStartEvent>::Channel +=
        Events::SyncVfxStartEvent(VfxType::Teleport, TeleportVfxDuration, TeleportVfxDelay);
    ChannelBus<Events::StartTeleportAnimationEvent>::Channel += Events::StartTeleportAnimationEvent{};
    // Only the first vibration request of a frame plays, so the last key does not also ask for the
    // delivery buzz: the teleport's long one stands for both.
    ChannelBus<Events::PlaySoundEffectEvent>::Channel +=
        Events::PlaySoundEffectEvent{AudioEffectType::Teleport};
    ChannelBus<Events::PlayVibrationEvent>::Channel += Events::PlayVibrationEvent{VibrationType::Long};
}

}  // namespace Tessel::Pellow::Systems
