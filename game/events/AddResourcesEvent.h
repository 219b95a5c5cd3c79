// The single way to change a resource count: gains and payments applied together by the level
// life cycle. Producers make both arrays with the Temp allocator (either may have length 0), so the
// event must be applied in the frame it was pushed.
// Pushed by: KeyCollectSystem (a key gem picked up), LootPointSystem (loot taken), the exchanger
//   descriptions' Exchange, boost and gun purchases.
// Taken by: LifeCycleSystem's resource update, all in its frame.
// Cleared by: nobody else: it must be taken in its frame.
#pragma once

#include "engine/jobs/JobArray.h"
#include "game/systems/resources/ResourceMutation.h"
#include "game/systems/resources/ResourceValue.h"

namespace Tessel::Pellow::Events {

struct AddResourcesEvent {
    Engine::JobArray<Systems::ResourceValue> ToEnqueue;  // gains
    Engine::JobArray<Systems::ResourceValue> ToDequeue;  // payments, amounts negative
    Systems::ResourceMutation Mutation;
};

}  // namespace Tessel::Pellow::Events
