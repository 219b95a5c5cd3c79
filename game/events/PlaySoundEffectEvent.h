// Asks for one sound effect to be played.
// Pushed by: ExchangeSystem (each trade), KeyCollectSystem and LootPointSystem (pick-ups), KeyApplySystem
//   (teleport), LifeCycleSystem (purchases).
// Taken by: AudioSystem, one.
// Cleared by: FrameClearSystem at the end of every frame.
#pragma once

#include "game/systems/audio/AudioEffectType.h"

namespace Tessel::Pellow::Events {

struct PlaySoundEffectEvent {
    Systems::AudioEffectType Type{};
};

}  // namespace Tessel::Pellow::Events
