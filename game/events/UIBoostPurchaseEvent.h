// The player asked to buy a boost in a shop popup.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Events {

struct UIBoostPurchaseEvent {
    int32_t Id = 0;  // boost id
};

}  // namespace Tessel::Pellow::Events
