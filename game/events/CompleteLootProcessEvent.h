// A loot collection process finished. Loot is taken at once, so nothing pushes it.
// Pushed by: PlayerProcessSystem when a loot process ends (none is ever started).
// Taken by: nobody.
// Cleared by: the life cycle when the next level is built.
#pragma once

namespace Tessel::Pellow::Events {

struct CompleteLootProcessEvent {};

}  // namespace Tessel::Pellow::Events
