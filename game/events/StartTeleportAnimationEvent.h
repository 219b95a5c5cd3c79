// The last key gem was delivered: the level-end teleport starts.
// Pushed by: KeyApplySystem when the last key gem is delivered.
// Taken by: LifeCycleSystem in the same frame, one.
// Cleared by: nobody else.
#pragma once

namespace Tessel::Pellow::Events {

struct StartTeleportAnimationEvent {};

}  // namespace Tessel::Pellow::Events
