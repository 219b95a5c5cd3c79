/*
 * Forwards haptics to WebPage, keeping no state of its own.
 */
#include "engine/platform/web/WebHaptics.h"

#include "engine/platform/web/WebPage.h"

namespace Engine {

bool WebHaptics::IsSupported() const {
    return WebPage::VibrationSupported();
}

// Checks support itself, so an unsupported request is dropped without calling Vibrate.
void WebHaptics::PlayVibration(int milliseconds, int) {
    if (WebPage::VibrationSupported()) WebPage::Vibrate(milliseconds);
}

}  // namespace Engine
