// The kinds whose counts a resource change touched (payments first, then gains), so the HUD
// refreshes only those counters. The array is Temp memory, valid in its frame only.
// Pushed by: LifeCycleSystem's resource update and next level.
// Taken by: InGameUI's refresh inside UISystem, all.
// Cleared by: FrameClearSystem at the end of every frame.
#pragma once

#include "engine/jobs/JobArray.h"
#include "game/systems/resources/CurrencyType.h"

namespace Tessel::Pellow::Events {

struct ResourcesUpdateUIEvent {
    Engine::JobArray<Systems::CurrencyType> UpdatedTypes;
};

}  // namespace Tessel::Pellow::Events
