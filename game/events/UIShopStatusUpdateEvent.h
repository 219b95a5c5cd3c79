// The player entered (true) or left (false) a shop.
#pragma once

namespace Tessel::Pellow::Events {

struct UIShopStatusUpdateEvent {
    bool Active = false;
};

}  // namespace Tessel::Pellow::Events
