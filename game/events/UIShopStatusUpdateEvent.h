// The player entered (true) or left (false) a shop.
// Pushed by: LifeCycleSystem's shop handling.
// Taken by: InGameUI's refresh inside UISystem, all.
// Cleared by: nobody else.
#pragma once

namespace Tessel::Pellow::Events {

struct UIShopStatusUpdateEvent {
    bool Active = false;
};

}  // namespace Tessel::Pellow::Events
