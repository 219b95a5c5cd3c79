// The level-end teleport finished: the next level is to be built.
#pragma once

namespace Tessel::Pellow {

struct SpawnNextLevelEvent {};

}  // namespace Tessel::Pellow
