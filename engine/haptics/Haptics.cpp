/*
 * Applies the enabled switch and the limits, then passes calls to the backend's protected hooks.
 * The backend sits in one static slot that Current fills on demand.
 */
#include "engine/haptics/Haptics.h"

#include <algorithm>

#include "engine/base/StaticResets.h"

namespace Engine {
namespace {

class SilentHaptics final : public Haptics {
public:
    bool IsSupported() const override { return false; }

protected:
    void PlayVibration(int, int) override {}
};

std::unique_ptr<Haptics>& Slot() {
    static std::unique_ptr<Haptics> slot;
    return slot;
}

void ResetCurrent() {
    Slot().reset();
}

}  // namespace

void Haptics::SetEnabled(bool enabled) {
    // Setting the same value again does not reach the hook.
    if (_enabled == enabled) return;
    _enabled = enabled;
    OnEnabledChanged(enabled);
}

void Haptics::Vibrate(int milliseconds, int amplitude) {
    if (!_enabled || milliseconds <= 0) return;
    PlayVibration(milliseconds, std::clamp(amplitude, MinAmplitude, MaxAmplitude));
}

void Haptics::DefaultVibration() {
    if (_enabled) PlayDefaultVibration();
}

Haptics& Haptics::Current() {
    std::unique_ptr<Haptics>& slot = Slot();
    if (!slot) {
        // The reset empties the slot, so the next call here builds a silent backend again.
        StaticResets::Register(&ResetCurrent);
        slot = std::make_unique<SilentHaptics>();
    }
    return *slot;
}

void Haptics::SetCurrent(std::unique_ptr<Haptics> backend) {
    StaticResets::Register(&ResetCurrent);
    // Destroys the previous backend, so references from Current must not be kept across this call.
    Slot() = std::move(backend);
}

}  // namespace Engine
