// The flame reaches snow in this frame, so the player's flame is shown.
#pragma once

namespace Tessel::Pellow::Events {

struct EnableFlamerEvent {};

}  // namespace Tessel::Pellow::Events
