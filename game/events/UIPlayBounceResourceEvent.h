// A flying coin, gear or key reached the HUD: its counter bounces.
#pragma once

#include "game/systems/resources/CurrencyType.h"

namespace Tessel::Pellow::Events {

struct UIPlayBounceResourceEvent {
    Systems::CurrencyType Type{};
};

}  // namespace Tessel::Pellow::Events
