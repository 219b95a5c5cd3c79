// A resource machine filling process finished. Machines are filled at once, so nothing pushes it.
#pragma once

namespace Tessel::Pellow::Events {

struct CompleteMachineFillingProcessEvent {};

}  // namespace Tessel::Pellow::Events
