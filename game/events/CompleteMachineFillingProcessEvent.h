// A resource machine filling process finished. Machines are filled at once, so nothing pushes it.
// Pushed by: PlayerProcessSystem when a filling process ends (none is ever started).
// Taken by: nobody.
// Cleared by: the life cycle when the next level is built.
#pragma once

namespace Tessel::Pellow::Events {

struct CompleteMachineFillingProcessEvent {};

}  // namespace Tessel::Pellow::Events
