// Gems appended to the bag: `Count` of them from bag index `StartId`.
// Pushed by: LifeCycleSystem's resource update.
// Taken by: WorldSyncSystem (bag flights), one.
// Cleared by: the life cycle when the next level is built.
#pragma once

#include <cstdint>

#include "game/systems/resources/CurrencyType.h"
#include "game/systems/resources/ResourceMutation.h"

namespace Tessel::Pellow::Events {

struct PushPlayerBagEvent {
    int32_t StartId = 0;
    int32_t Count = 0;
    Systems::CurrencyType Currency{};
    Systems::ResourceMutation Mutation;
};

}  // namespace Tessel::Pellow::Events
