// The sound effects, as indices into the audio database's effect clips.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Systems {

enum class AudioEffectType : int32_t {
    SheepWoolShearing = 0,
    GemPickup = 1,
    Coins = 2,
    Purchase = 3,
    Teleport = 4,
};

}  // namespace Tessel::Pellow::Systems
