// The bag became non-empty, so the bag on the player's back is shown.
// Pushed by: LifeCycleSystem's resource update.
// Taken by: WorldSyncSystem, one.
// Cleared by: the life cycle when the next level is built.
#pragma once

namespace Tessel::Pellow::Events {

struct SyncPlayerBagShowEvent {};

}  // namespace Tessel::Pellow::Events
