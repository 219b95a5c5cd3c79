// The level-wide particle effects, as indices into the effect database.
#pragma once

#include <cstdint>

namespace Tessel::Pellow {

enum class VfxType : int32_t {
    Teleport = 0,
    Sleep = 1,
};

}  // namespace Tessel::Pellow
