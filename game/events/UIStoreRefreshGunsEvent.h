// A gun was bought: the gun shop popup refreshes its entry.
// Pushed by: LifeCycleSystem when a gun is bought.
// Taken by: GunShopPopup's refresh, all.
// Cleared by: GunShopPopup's Init.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Events {

struct UIStoreRefreshGunsEvent {
    int32_t Id = 0;  // gun id
};

}  // namespace Tessel::Pellow::Events
