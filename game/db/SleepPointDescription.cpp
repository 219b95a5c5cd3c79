/*
 * Builds a sleep point's world label from its caption key and placement.
 */
#include "game/db/SleepPointDescription.h"

namespace Tessel::Pellow {

View::ExchangerUIInfo SleepPointDescription::BuildUIData() const {
    return View::ExchangerUIInfo({}, 0, _captionKey, false, false, _uiPlacement);
}

}  // namespace Tessel::Pellow
