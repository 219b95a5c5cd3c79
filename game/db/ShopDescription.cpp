/*
 * Builds a shop's world label from its caption key and placement.
 */
#include "game/db/ShopDescription.h"

namespace Tessel::Pellow {

View::ExchangerUIInfo ShopDescription::BuildUIData() const {
    return View::ExchangerUIInfo({}, 0, _captionKey, false, false, _uiPlacement);
}

}  // namespace Tessel::Pellow
