// Gems paid out of the bag: the bag indices emptied, from the end of the bag toward its start, so
// their items can fly to where the payment went. The queue is Temp memory, valid in its frame only.
// Pushed by: LifeCycleSystem's bag removal.
// Taken by: WorldSyncSystem (bag flights), one.
// Cleared by: the life cycle when the next level is built.
#pragma once

#include <cstdint>

#include "engine/jobs/JobList.h"
#include "game/systems/resources/ResourceMutation.h"

namespace Tessel::Pellow::Events {

struct PlayerBagFlyEvent {
    Engine::JobList<int32_t> FlyingQueue;
    Systems::ResourceMutation Mutation;
};

}  // namespace Tessel::Pellow::Events
