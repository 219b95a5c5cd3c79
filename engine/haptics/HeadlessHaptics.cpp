/*
 * Appends one record per hook call, in order; a default buzz is kept as Default with zeros, not as
 * a timed vibration.
 */
#include "engine/haptics/HeadlessHaptics.h"

namespace Engine {

void HeadlessHaptics::PlayVibration(int milliseconds, int amplitude) {
    _calls.push_back({CallKind::Vibrate, milliseconds, amplitude});
}

void HeadlessHaptics::PlayDefaultVibration() {
    _calls.push_back({CallKind::Default});
}

void HeadlessHaptics::OnEnabledChanged(bool enabled) {
    _calls.push_back({enabled ? CallKind::Enable : CallKind::Disable});
}

}  // namespace Engine
