// A second boost shop (popup type Store) that behaves exactly like the bonus shop.
#pragma once

#include "game/ui/BonusShopPopup.h"

namespace Tessel::Pellow::UI {

class StorePopup final : public BonusShopPopup {};

}  // namespace Tessel::Pellow::UI
