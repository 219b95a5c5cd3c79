// The player asked to buy a gun not yet owned in the gun shop popup.
// Pushed by: GunShopEntry's button for a gun not yet owned, between frames.
// Taken by: LifeCycleSystem's gun action, all, while paused in a shop.
// Cleared by: nobody else.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Events {

struct UIGunSelectedEvent {
    int32_t Id = 0;  // gun id
};

}  // namespace Tessel::Pellow::Events
