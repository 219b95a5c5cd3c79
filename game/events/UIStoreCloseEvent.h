// The player closed a shop popup.
#pragma once

namespace Tessel::Pellow::Events {

struct UIStoreCloseEvent {};

}  // namespace Tessel::Pellow::Events
