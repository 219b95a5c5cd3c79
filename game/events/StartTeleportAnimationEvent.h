// The last key gem was delivered: the level-end teleport starts.
#pragma once

namespace Tessel::Pellow::Events {

struct StartTeleportAnimationEvent {};

}  // namespace Tessel::Pellow::Events
