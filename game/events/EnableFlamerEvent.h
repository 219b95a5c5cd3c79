// The flame reaches snow in this frame, so the player's flame is shown.
// Pushed by: SnowMeltingSystem while the flame reaches a snow patch.
// Taken by: WorldSyncSystem, as a flag.
// Cleared by: WorldSyncSystem, right after reading the flag.
#pragma once

namespace Tessel::Pellow::Events {

struct EnableFlamerEvent {};

}  // namespace Tessel::Pellow::Events
