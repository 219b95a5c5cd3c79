// Vibrations for devices that cannot shape one: every strength plays the platform's default buzz.
// Creating one switches the current haptics backend on.
#pragma once

#include "game/systems/audio/IBreakerVibration.h"

namespace Tessel::Pellow::Systems {

class HapticVibrationFallback final : public IBreakerVibration {
public:
    HapticVibrationFallback();

    void PlayShortEffect() override;
    void PlayMediumEffect() override;
    void PlayLongEffect() override;
};

}  // namespace Tessel::Pellow::Systems
