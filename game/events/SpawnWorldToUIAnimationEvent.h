// A gain of gold, gears or keys whose items fly from the world source to the HUD counter.
// Pushed by: LifeCycleSystem's resource update.
// Taken by: ResourceToUIAnimationSystem, all.
// Cleared by: nobody else.
#pragma once

#include "game/systems/resources/CurrencyType.h"
#include "game/systems/resources/ResourceMutation.h"

namespace Tessel::Pellow::Events {

struct SpawnWorldToUIAnimationEvent {
    Systems::ResourceMutation Mutation;  // where the gain happened
    Systems::CurrencyType Currency{};
    float Delay = 0.0f;  // seconds of game time before the flight starts

    SpawnWorldToUIAnimationEvent() = default;
    SpawnWorldToUIAnimationEvent(Systems::ResourceMutation mutation, Systems::CurrencyType currency,
                                 float delay)
        : Mutation(mutation), Currency(currency), Delay(delay) {}
};

}  // namespace Tessel::Pellow::Events
