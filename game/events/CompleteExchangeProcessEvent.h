// An exchange process finished. Exchanges are immediate and start no process, so nothing pushes it;
// the channel stays for a timed exchange.
// Pushed by: PlayerProcessSystem when an exchange process ends (none is ever started).
// Taken by: nobody.
// Cleared by: the life cycle when the next level is built.
#pragma once

namespace Tessel::Pellow::Events {

struct CompleteExchangeProcessEvent {};

}  // namespace Tessel::Pellow::Events
