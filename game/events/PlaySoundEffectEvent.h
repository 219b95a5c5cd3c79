// Asks for one sound effect to be played.
#pragma once

#include "game/systems/audio/AudioEffectType.h"

namespace Tessel::Pellow::Events {

struct PlaySoundEffectEvent {
    Systems::AudioEffectType Type{};
};

}  // namespace Tessel::Pellow::Events
