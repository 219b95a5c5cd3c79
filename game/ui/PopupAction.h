// What a popup request asks the popup manager to do. 8 bits, so a request stays a small record.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::UI {

enum class PopupAction : uint8_t {
    Show = 0,
    Hide = 1,
    Clear = 2,  // hide everything and forget the history
    Back = 3,   // return to the screen on top of the history
};

}  // namespace Tessel::Pellow::UI
