// The active gun changed, so the player view shows the new one.
#pragma once

namespace Tessel::Pellow::Events {

struct SyncPlayerWeaponSwapEvent {};

}  // namespace Tessel::Pellow::Events
