// The bag became non-empty, so the bag on the player's back is shown.
#pragma once

namespace Tessel::Pellow::Events {

struct SyncPlayerBagShowEvent {};

}  // namespace Tessel::Pellow::Events
