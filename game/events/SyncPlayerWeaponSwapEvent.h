// The active gun changed, so the player view shows the new one.
// Pushed by: LifeCycleSystem when a gun is bought.
// Taken by: WorldSyncSystem, one.
// Cleared by: the life cycle when the next level is built.
#pragma once

namespace Tessel::Pellow::Events {

struct SyncPlayerWeaponSwapEvent {};

}  // namespace Tessel::Pellow::Events
