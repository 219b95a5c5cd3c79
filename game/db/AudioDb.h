// The sound clips: effects indexed by AudioEffectType and background music indexed by the music id.
#pragma once

#include <vector>

#include "game/db/AssetRef.h"
#include "game/db/ViewTypes.h"

namespace Tessel::Pellow {

struct AudioDb {
    std::vector<AssetRef<Engine::AudioClip>> SoundSfx;         // at least one
    std::vector<AssetRef<Engine::AudioClip>> BackgroundMusic;  // at least one: music 0 starts every level
};

}  // namespace Tessel::Pellow
