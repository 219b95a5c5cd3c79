// The player asked to buy a boost in a shop popup.
// Pushed by: StoreEntry's buy button, between frames.
// Taken by: LifeCycleSystem's boosts, all, while paused in a shop.
// Cleared by: nobody else.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Events {

struct UIBoostPurchaseEvent {
    int32_t Id = 0;  // boost id
};

}  // namespace Tessel::Pellow::Events
