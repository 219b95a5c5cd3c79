// A payment in one currency, so the paid items animate from the player toward where they went.
// Pushed by: KeyApplySystem (keys delivered) and LifeCycleSystem's resource update (payments).
// Taken by: WorldSyncSystem (bag flights), one.
// Cleared by: the life cycle when the next level is built.
#pragma once

#include "game/systems/resources/CurrencyType.h"
#include "game/systems/resources/ResourceMutation.h"

namespace Tessel::Pellow::Events {

struct StartBagExchangeAnimationEvent {
    Systems::CurrencyType Currency{};
    Systems::ResourceMutation Mutation;
};

}  // namespace Tessel::Pellow::Events
