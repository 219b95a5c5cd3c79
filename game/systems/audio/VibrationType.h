// The strengths of haptic feedback a vibration request may ask for.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Systems {

enum class VibrationType : int32_t {
    Short = 0,
    Medium = 1,
    Long = 2,
};

}  // namespace Tessel::Pellow::Systems
