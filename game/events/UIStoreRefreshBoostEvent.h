// A boost was bought: the shop popups refresh its entry.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Events {

struct UIStoreRefreshBoostEvent {
    int32_t Id = 0;  // boost id
};

}  // namespace Tessel::Pellow::Events
