// A boost was bought: the shop popups refresh its entry.
// Pushed by: LifeCycleSystem when a boost is bought.
// Taken by: BonusShopPopup's refresh, all.
// Cleared by: BonusShopPopup's Init, and FrameClearSystem at the end of every frame.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Events {

struct UIStoreRefreshBoostEvent {
    int32_t Id = 0;  // boost id
};

}  // namespace Tessel::Pellow::Events
