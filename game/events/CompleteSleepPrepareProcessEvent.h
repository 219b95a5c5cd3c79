// The player finished preparing to sleep at a sleep point: the dream may start.
// Pushed by: PlayerProcessSystem when a sleep preparation completes.
// Taken by: SleepPointActivationSystem, one.
// Cleared by: nobody else.
#pragma once

namespace Tessel::Pellow::Events {

struct CompleteSleepPrepareProcessEvent {};

}  // namespace Tessel::Pellow::Events
