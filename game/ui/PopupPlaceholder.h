// An empty screen with every default of PopupBase: a template that only shows and hides its object.
#pragma once

#include "game/ui/PopupBase.h"

namespace Tessel::Pellow::UI {

class PopupPlaceholder final : public PopupBase {};

}  // namespace Tessel::Pellow::UI
