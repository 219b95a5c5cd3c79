#include "game/systems/audio/HapticBreakerVibration.h"

#include "engine/haptics/Haptics.h"

namespace Tessel::Pellow::Systems {

// The backend is looked up on every call rather than kept: the host may replace it, and a kept
// reference would then dangle.
HapticBreakerVibration::HapticBreakerVibration() {
    Engine::Haptics::Current().SetEnabled(true);
}

void HapticBreakerVibration::PlayShortEffect() {
    Engine::Haptics::Current().Vibrate(ShortMilliseconds, ShortAmplitude);
}

void HapticBreakerVibration::PlayMediumEffect() {
    Engine::Haptics::Current().Vibrate(MediumMilliseconds, MediumAmplitude);
}

void HapticBreakerVibration::PlayLongEffect() {
    Engine::Haptics::Current().Vibrate(LongMilliseconds, LongAmplitude);
}

}  // namespace Tessel::Pellow::Systems
