// A payment in one currency, so the paid items animate from the player toward where they went.
#pragma once

#include "game/systems/resources/CurrencyType.h"
#include "game/systems/resources/ResourceMutation.h"

namespace Tessel::Pellow::Events {

struct StartBagExchangeAnimationEvent {
    Systems::CurrencyType Currency{};
    Systems::ResourceMutation Mutation;
};

}  // namespace Tessel::Pellow::Events
