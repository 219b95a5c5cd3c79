// An exchange process finished. Exchanges are immediate and start no process, so nothing pushes it;
// the channel stays for a timed exchange.
#pragma once

namespace Tessel::Pellow::Events {

struct CompleteExchangeProcessEvent {};

}  // namespace Tessel::Pellow::Events
