// Vibrations shaped by duration and strength, for devices whose haptics support both. Creating one
// switches the current haptics backend on.
#pragma once

#include "game/systems/audio/IBreakerVibration.h"

namespace Tessel::Pellow::Systems {

class HapticBreakerVibration final : public IBreakerVibration {
public:
    // Durations in milliseconds, amplitudes on the platform's 1..255 scale.
    static constexpr int ShortMilliseconds = 100;
    static constexpr int ShortAmplitude = 80;
    static constexpr int MediumMilliseconds = 150;
    static constexpr int MediumAmplitude = 140;
    static constexpr int LongMilliseconds = 300;
    static constexpr int LongAmplitude = 220;

    HapticBreakerVibration();

    void PlayShortEffect() override;
    void PlayMediumEffect() override;
    void PlayLongEffect() override;
};

}  // namespace Tessel::Pellow::Systems
