// Turns sound requests into sound: one effect one-shot and one music start per frame, then the stop
// requests, which run last so a stop wins over a start of the same frame. Effects play on the
// global state's effects source, music (looping) on its background source.
//
// Init opens the sound output unless the host already did (Dispose closes it again only then) and
// decodes every clip of the audio database once; a clip that fails to decode stays silent.
// A request naming an effect or music outside the database is dropped with a warning rather than
// trusted; without the matching scene source (headless tools) a request does nothing.
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"

namespace Tessel::Pellow::Systems {

class AudioSystem final : public IGameSystem<GlobalState> {
public:
    void Init(GlobalState& state) override;
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState& state) override;

private:
    void ApplySoundEffectPlay(GlobalState& state);
    void ApplyBackgroundMusicStart(GlobalState& state);
    static void ApplyMusicStop(GlobalState& state);
    static void ApplySoundEffectsStop(GlobalState& state);

    std::vector<Engine::AudioClipPtr> _soundSfx;         // by AudioEffectType
    std::vector<Engine::AudioClipPtr> _backgroundMusic;  // by music id
    bool _ownsDevice = false;
};

}  // namespace Tessel::Pellow::Systems
