/*
 * Plays clips through OpenAL sources, one main voice for the set clip plus a fixed pool of
 * one-shot voices. Play and PlayOneShot both end in Start, which makes the voice's source on first
 * use, attaches the clip's buffer and then plays it or holds it back while a pause is on. Source
 * names count only for the device generation they were made on: IsCurrent guards work on existing
 * sources, and Ready discards stale ones before a new start. Players register in a shared list,
 * through which the listener's pause and the device's shutdown reach them.
 */
#include "engine/audio/AudioPlayer.h"

#include <algorithm>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/base/Log.h"

#if PELLOW_HAS_AL
#include <AL/al.h>
#endif

namespace Engine {
namespace {

// Non-owning pointers: constructors add the player and the destructor removes it, so the list
// holds live players only.
std::vector<AudioPlayer*>& Players() {
    static std::vector<AudioPlayer*> players;
    return players;
}

float ClampUnit(float value) {
    // NaN fails the first comparison and becomes 0; 1.7 becomes 1.
    return value >= 0.f ? (value <= 1.f ? value : 1.f) : 0.f;
}

}  // namespace

AudioPlayer::AudioPlayer() {
    Players().push_back(this);
}

// Copies the clip and settings but no voices, so two players never own the same source; the copy
// starts out silent.
AudioPlayer::AudioPlayer(const AudioPlayer& other)
    : _clip(other._clip), _loop(other._loop), _volume(other._volume), _mute(other._mute) {
    Players().push_back(this);
}

AudioPlayer::~AudioPlayer() {
    ReleaseVoices();
    auto& players = Players();
    players.erase(std::remove(players.begin(), players.end(), this), players.end());
}

void AudioPlayer::SetClip(AudioClipPtr clip) {
    if (clip == _clip) return;
#if PELLOW_HAS_AL
    // The source lets go of the buffer before the clip reference is dropped, because OpenAL
    // refuses to delete a buffer that is still attached. One-shots play on.
    if (IsCurrent() && _main.Source != 0) {
        alSourceStop(_main.Source);
        alSourcei(_main.Source, AL_BUFFER, 0);
    }
#endif
    _main.Clip.reset();
    _main.Held = false;
    _clip = std::move(clip);
}

void AudioPlayer::SetLoop(bool loop) {
    _loop = loop;
#if PELLOW_HAS_AL
    if (IsCurrent() && _main.Source != 0) alSourcei(_main.Source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
#endif
}

void AudioPlayer::SetVolume(float volume) {
    _volume = ClampUnit(volume);
    if (!IsCurrent()) return;
    ForEachVoice([this](const Voice& voice) { ApplyGain(voice); });
}

void AudioPlayer::SetMute(bool mute) {
    _mute = mute;
    if (!IsCurrent()) return;
    ForEachVoice([this](const Voice& voice) { ApplyGain(voice); });
}

void AudioPlayer::Play() {
    _paused = false;
    if (!_clip) return;
    Start(_main, _clip, _loop, 1.f);
}

void AudioPlayer::Stop() {
    _paused = false;
    if (!IsCurrent()) return;
    ForEachVoice([](Voice& voice) {
#if PELLOW_HAS_AL
        if (voice.Source != 0) alSourceStop(voice.Source);
#endif
        // Otherwise the end of a pause would start a sound that was stopped while held.
        voice.Held = false;
    });
}

void AudioPlayer::Pause() {
    if (_paused) return;
    _paused = true;
    PauseVoices();
}

void AudioPlayer::UnPause() {
    if (!_paused) return;
    _paused = false;
    // Under a listener pause only the flag changes; ApplyListenerPause(false) resumes the voices
    // later.
    if (!AudioListener::Paused()) ResumeVoices();
}

void AudioPlayer::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    // Ready runs before the voices are scanned, so Busy never queries source names from an earlier
    // device.
    if (!clip || !Ready()) return;
    Voice* chosen = nullptr;
    for (Voice& voice : _oneShots) {
        if (!Busy(voice)) {
            chosen = &voice;
            break;
        }
    }
    if (!chosen) {
        // Every voice is taken: the sound that started first is the one least missed.
        chosen = &*std::min_element(_oneShots.begin(), _oneShots.end(),
                                    [](const Voice& a, const Voice& b) { return a.Order < b.Order; });
    }
    // A scale above 1 is passed on as it is; negative values and NaN become 0.
    Start(*chosen, clip, false, volumeScale >= 0.f ? volumeScale : 0.f);
}

bool AudioPlayer::IsPlaying() const {
    return PlayingVoiceCount() > 0;
}

int AudioPlayer::PlayingVoiceCount() const {
    if (!IsCurrent()) return 0;
    int count = 0;
    ForEachVoice([&count](const Voice& voice) { count += Sounding(voice) ? 1 : 0; });
    return count;
}

void AudioPlayer::ApplyListenerPause(bool paused) {
    for (AudioPlayer* player : Players()) {
        if (paused)
            player->PauseVoices();
        else if (!player->_paused)
            player->ResumeVoices();
    }
}

void AudioPlayer::ReleaseAllVoices() {
    for (AudioPlayer* player : Players())
        player->ReleaseVoices();
}

bool AudioPlayer::IsCurrent() const {
    return AudioDevice::Active() && _generation == AudioDevice::Generation();
}

bool AudioPlayer::Ready() {
    if (!AudioDevice::Active()) return false;
    if (_generation != AudioDevice::Generation()) {
        // The sources of an earlier device are gone with it; start over with fresh ones.
        _main = Voice{};
        _oneShots = {};
        _generation = AudioDevice::Generation();
    }
    return true;
}

bool AudioPlayer::EnsureSource(Voice& voice) {
#if PELLOW_HAS_AL
    if (voice.Source != 0) return true;
    // Clears any older error, so the check below reports on alGenSources alone.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        Log::Warning("audio: out of sound sources; a sound is dropped");
        return false;
    }
    // Music and effects are heard the same wherever the camera is.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.f, 0.f, 0.f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.f);
    voice.Source = source;
    return true;
#else
    (void)voice;
    return false;
#endif
}

void AudioPlayer::Start(Voice& voice, const AudioClipPtr& clip, bool loop, float scale) {
#if PELLOW_HAS_AL
    if (!Ready() || !EnsureSource(voice)) return;
    const unsigned buffer = clip->Buffer();
    // Leaving before the stop below means a clip without a buffer does not cut off what the voice
    // is playing.
    if (buffer == 0) return;
    // A source only takes a new buffer once stopped.
    alSourceStop(voice.Source);
    alSourcei(voice.Source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(voice.Source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // Keeps the clip alive while its buffer is attached. The previous clip is released only here,
    // after the source has moved to the new buffer.
    voice.Clip = clip;
    voice.Scale = scale;
    voice.Order = ++_order;
    ApplyGain(voice);
    voice.Held = _paused || AudioListener::Paused();
    if (!voice.Held) alSourcePlay(voice.Source);
#else
    (void)voice, (void)clip, (void)loop, (void)scale;
#endif
}

void AudioPlayer::ApplyGain(const Voice& voice) const {
#if PELLOW_HAS_AL
    // Volume 0.5 with scale 0.8 gives gain 0.4. Mute leaves both values alone, so unmuting
    // restores the same gain.
    if (voice.Source != 0) alSourcef(voice.Source, AL_GAIN, _mute ? 0.f : _volume * voice.Scale);
#else
    (void)voice;
#endif
}

void AudioPlayer::PauseVoices() {
#if PELLOW_HAS_AL
    if (!IsCurrent()) return;
    ForEachVoice([](Voice& voice) {
        if (Sounding(voice)) alSourcePause(voice.Source);
    });
#endif
}

void AudioPlayer::ResumeVoices() {
#if PELLOW_HAS_AL
    if (!IsCurrent()) return;
    ForEachVoice([](Voice& voice) {
        if (voice.Source == 0) return;
        ALint state = AL_STOPPED;
        alGetSourcei(voice.Source, AL_SOURCE_STATE, &state);
        // Playing a paused source continues it; playing a held (never started) one starts it.
        if (voice.Held || state == AL_PAUSED) alSourcePlay(voice.Source);
        voice.Held = false;
    });
#endif
}

void AudioPlayer::ReleaseVoices() {
#if PELLOW_HAS_AL
    // Sources are deleted only on the device that made them; after a reopen the same numbers could
    // belong to another player.
    if (IsCurrent()) {
        ForEachVoice([](Voice& voice) {
            if (voice.Source == 0) return;
            alSourceStop(voice.Source);
            alDeleteSources(1, &voice.Source);
        });
    }
#endif
    _main = Voice{};
    _oneShots = {};
}

// Paused and held voices do not count, so IsPlaying is false during a pause.
bool AudioPlayer::Sounding(const Voice& voice) {
#if PELLOW_HAS_AL
    if (voice.Source == 0) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(voice.Source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
#else
    (void)voice;
    return false;
#endif
}

// Unlike Sounding, this includes held and paused voices, so PlayOneShot prefers a free voice over
// one waiting out a pause.
bool AudioPlayer::Busy(const Voice& voice) {
#if PELLOW_HAS_AL
    if (voice.Held) return true;
    if (voice.Source == 0) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(voice.Source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
#else
    (void)voice;
    return false;
#endif
}

}  // namespace Engine
