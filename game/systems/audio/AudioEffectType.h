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
// The number of kinds: the audio database holds a clip for each, at the kind's number.
inline constexpr int AudioEffectTypeCount = 5;

}  // namespace Tessel::Pellow::Systems
