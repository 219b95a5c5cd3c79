#include "game/systems/audio/VibrationSystem.h"

#include "engine/base/StaticResets.h"
#include "engine/haptics/Haptics.h"
#include "game/events/PlayVibrationEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/audio/HapticBreakerVibration.h"
#include "game/systems/audio/HapticVibrationFallback.h"

namespace Tessel::Pellow::Systems {

using Events::PlayVibrationEvent;
using Framework::ChannelBus;
using Framework::ChannelHelper;

void VibrationSystem::ResetVibration() {
    _vibration.reset();
}

void VibrationSystem::Init(GlobalState&) {
    Engine::StaticResets::Register(&ResetVibration);
    if (Engine::Haptics::Current().IsSupported())
        _vibration = std::make_unique<HapticBreakerVibration>();
    else
        _vibration = std::make_unique<HapticVibrationFallback>();
}

void VibrationSystem::Refresh(GlobalState& state) {
    // The teleport's wait is how a level actually ends (the over phase is never entered), and the
    // level life cycle switches to it before this system runs in the frame the teleport starts: the
    // teleport's buzz would never play without it.
    if (state.Phase == GamePhase::BattleProgress || state.Phase == GamePhase::TeleportAwait ||
        state.Phase == GamePhase::BattleOver)
        CheckVibration();
}

void VibrationSystem::Dispose(GlobalState&) {}

void VibrationSystem::CheckVibration() {
    const auto event = ChannelHelper::Pull(ChannelBus<PlayVibrationEvent>::Channel);
    if (!event.HasValue) return;
    // A Refresh without Init has nothing to play through; the request is used up all the same.
    if (_vibration == nullptr) return;
    switch (event.Value.VibrationType) {
        case VibrationType::Short:
            _vibration->PlayShortEffect();
            break;
        case VibrationType::Medium:
            _vibration->PlayMediumEffect();
            break;
        case VibrationType::Long:
            _vibration->PlayLongEffect();
            break;
    }
}

}  // namespace Tessel::Pellow::Systems
