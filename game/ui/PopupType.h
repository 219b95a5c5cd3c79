// The kind of a popup, which is also the index of its template in the UI database.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::UI {

enum class PopupType : int32_t {
    Loading = 0,
    Tutorial = 1,
    InGameUI = 2,
    Store = 3,
    LevelResult = 4,
    LevelRestart = 5,
    JoystickInput = 6,
    BonusShop = 7,
    GunShop = 8,
};

}  // namespace Tessel::Pellow::UI
