// The three strengths of haptic feedback the game asks for, behind one face so the vibration system
// need not know whether the device can shape a vibration or only buzz.
#pragma once

namespace Tessel::Pellow::Systems {

class IBreakerVibration {
public:
    virtual ~IBreakerVibration() = default;

    virtual void PlayShortEffect() = 0;
    virtual void PlayMediumEffect() = 0;
    virtual void PlayLongEffect() = 0;
};

}  // namespace Tessel::Pellow::Systems
