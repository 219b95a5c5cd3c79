// A flying coin, gear or key reached the HUD: its counter bounces.
// Pushed by: ResourceToUIAnimationSystem when a flying coin, gear or key lands.
// Taken by: InGameUI's refresh inside UISystem, one.
// Cleared by: nobody else.
#pragma once

#include "game/systems/resources/CurrencyType.h"

namespace Tessel::Pellow::Events {

struct UIPlayBounceResourceEvent {
    Systems::CurrencyType Type{};
};

}  // namespace Tessel::Pellow::Events
