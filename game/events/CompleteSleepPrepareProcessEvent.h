// The player finished preparing to sleep at a sleep point: the dream may start.
#pragma once

namespace Tessel::Pellow::Events {

struct CompleteSleepPrepareProcessEvent {};

}  // namespace Tessel::Pellow::Events
