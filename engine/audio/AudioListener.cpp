/*
 * Holds one master volume and one pause flag for the whole process, kept with or without a device.
 * Volume reaches OpenAL as the listener gain, while a pause change is handed to the players, which
 * pause or resume their own sources.
 */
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

ListenerData& Listener() {
    static ListenerData data;
    return data;
}

void ResetListener() {
    Listener() = ListenerData{};
}

}  // namespace

void AudioListener::SetVolume(float volume) {
    StaticResets::Register(&ResetListener);
    Listener().Volume = volume >= 0.f ? (volume <= 1.f ? volume : 1.f) : 0.f;
    ApplyToDevice();
}

float AudioListener::Volume() {
    return Listener().Volume;
}

void AudioListener::SetPause(bool paused) {
    StaticResets::Register(&ResetListener);
    if (Listener().Paused == paused) return;
    Listener().Paused = paused;
    AudioPlayer::ApplyListenerPause(paused);
}

bool AudioListener::Paused() {
    return Listener().Paused;
}

void AudioListener::ApplyToDevice() {
#if PELLOW_HAS_AL
    // Without a current device the value just stays stored; a successful Open calls this again, so
    // the new context starts with it.
    if (AudioDevice::Active()) alListenerf(AL_GAIN, Listener().Volume);
#endif
}

}  // namespace Engine
