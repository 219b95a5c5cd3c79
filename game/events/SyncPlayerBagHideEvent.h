// The bag became empty, so the bag on the player's back is hidden.
// Pushed by: LifeCycleSystem's resource update.
// Taken by: WorldSyncSystem, one.
// Cleared by: the life cycle when the next level is built.
#pragma once

namespace Tessel::Pellow::Events {

struct SyncPlayerBagHideEvent {};

}  // namespace Tessel::Pellow::Events
