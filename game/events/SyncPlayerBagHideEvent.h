// The bag became empty, so the bag on the player's back is hidden.
#pragma once

namespace Tessel::Pellow::Events {

struct SyncPlayerBagHideEvent {};

}  // namespace Tessel::Pellow::Events
