// A gun was bought: the gun shop popup refreshes its entry.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Events {

struct UIStoreRefreshGunsEvent {
    int32_t Id = 0;  // gun id
};

}  // namespace Tessel::Pellow::Events
