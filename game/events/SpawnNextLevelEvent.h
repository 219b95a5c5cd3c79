// The level-end teleport finished: the next level is to be built.
// Pushed by: TeleportAnimationSystem when the teleport timer runs out.
// Taken by: LifeCycleSystem's next level in the next frame, one.
// Cleared by: nobody else.
#pragma once

namespace Tessel::Pellow {

struct SpawnNextLevelEvent {};

}  // namespace Tessel::Pellow
