// Steps of the camera fly-over over a freshly built field.
#pragma once

#include <cstdint>

namespace Tessel::Pellow {

// 2 and 3 are gaps left by steps that no longer exist; the values stay as they are.
enum class ObservePhase : int32_t {
    SetupIn = 0,
    MoveIn = 1,
    StartHighlightBuildings = 4,
    HighlightBuildings = 5,
    SetupOut = 6,
    MoveOut = 7,
    SetupTinyShow = 8,
    TinyShow = 9,
};

}  // namespace Tessel::Pellow
