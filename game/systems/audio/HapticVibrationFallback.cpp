/*
 * Forwards each request to whichever haptics backend is current at that moment and keeps no
 * reference to it; the constructor enables only the backend that is current when it runs.
 */
#include "game/systems/audio/HapticVibrationFallback.h"

#include "engine/haptics/Haptics.h"

namespace Tessel::Pellow::Systems {

HapticVibrationFallback::HapticVibrationFallback() {
    Engine::Haptics::Current().SetEnabled(true);
}

void HapticVibrationFallback::PlayShortEffect() {
    Engine::Haptics::Current().DefaultVibration();
}

void HapticVibrationFallback::PlayMediumEffect() {
    Engine::Haptics::Current().DefaultVibration();
}

void HapticVibrationFallback::PlayLongEffect() {
    Engine::Haptics::Current().DefaultVibration();
}

}  // namespace Tessel::Pellow::Systems
