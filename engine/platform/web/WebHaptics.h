// Web haptics: navigator.vibrate where the browser has it (Android browsers); iOS Safari has none,
// so there it reports no support and stays silent. The browser offers no strength: a vibration
// plays its duration at the device's own strength.
#pragma once

#include "engine/haptics/Haptics.h"

namespace Engine {

class WebHaptics final : public Haptics {
public:
    bool IsSupported() const override;

protected:
    void PlayVibration(int milliseconds, int amplitude) override;
};

}  // namespace Engine
