#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/StaticResets.h"

#if PELLOW_HAS_AL
#include <AL/al.h>
#endif

namespace Engine {
namespace {

struct ListenerData {
    float Volume = 1.f;
    bool Paused = false;
};

ListenerData& Data() {
    static ListenerData data;
    return data;
}

void ResetListener() {
    Data() = ListenerData{};
}

}  // namespace

void AudioListener::SetVolume(float volume) {
    StaticResets::Register(&ResetListener);
    Data().Volume = volume >= 0.f ? (volume <= 1.f ? volume : 1.f) : 0.f;
    ApplyToDevice();
}

float AudioListener::Volume() {
    return Data().Volume;
}

void AudioListener::SetPause(bool paused) {
    StaticResets::Register(&ResetListener);
    if (Data().Paused == paused) return;
    Data().Paused = paused;
    AudioPlayer::ApplyListenerPause(paused);
}

bool AudioListener::Paused() {
    return Data().Paused;
}

void AudioListener::ApplyToDevice() {
#if PELLOW_HAS_AL
    if (AudioDevice::Active()) alListenerf(AL_GAIN, Data().Volume);
#endif
}

}  // namespace Engine
