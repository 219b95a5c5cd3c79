// The player asked to buy a gun not yet owned in the gun shop popup.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Events {

struct UIGunSelectedEvent {
    int32_t Id = 0;  // gun id
};

}  // namespace Tessel::Pellow::Events
