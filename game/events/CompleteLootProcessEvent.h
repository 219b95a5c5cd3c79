// A loot collection process finished. Loot is taken at once, so nothing pushes it.
#pragma once

namespace Tessel::Pellow::Events {

struct CompleteLootProcessEvent {};

}  // namespace Tessel::Pellow::Events
