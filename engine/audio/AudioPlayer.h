// Plays clips: one assigned clip (music, a loop) plus overlapping one-shots (effects). This is the
// playback half of the scene's AudioSource component, usable and testable without a scene.
//
// What it does: the assigned clip plays on its own voice with `Loop`, `Volume` and `Mute`;
// `PlayOneShot` starts a clip on one of `OneShotVoices` further voices, so several effects sound at
// once; when all are busy the oldest one is cut off. `Stop` silences everything the player plays.
// Sounds are not positioned in the world.
//
// Usage:
//   Engine::AudioPlayer music;
//   music.SetClip(clip); music.SetLoop(true); music.Play();
//   effects.PlayOneShot(click, 0.8f);
//
// Without a device every call only records settings; `IsPlaying` is then false. The master volume
// and the global pause live in AudioListener. Copying a player copies its settings and assigned
// clip, not what it is playing. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "engine/audio/AudioClip.h"

namespace Engine {

class AudioPlayer {
public:
    static constexpr int OneShotVoices = 4;

    AudioPlayer();
    AudioPlayer(const AudioPlayer& other);
    AudioPlayer& operator=(const AudioPlayer&) = delete;
    ~AudioPlayer();

    // Assigning a clip stops the one playing on the assigned voice (one-shots go on).
    void SetClip(AudioClipPtr clip);
    const AudioClipPtr& Clip() const { return _clip; }
    void SetLoop(bool loop);
    bool Loop() const { return _loop; }
    // In [0, 1]; clamped, NaN counts as 0. Applies at once to everything playing.
    void SetVolume(float volume);
    float Volume() const { return _volume; }
    void SetMute(bool mute);
    bool Mute() const { return _mute; }

    // Plays the assigned clip from its start (restarting it if it plays); ends a Pause.
    void Play();
    // Stops the assigned clip and every one-shot; ends a Pause.
    void Stop();
    // Holds everything where it is; sounds started while paused wait for UnPause.
    void Pause();
    void UnPause();
    bool Paused() const { return _paused; }
    // Plays `clip` once over whatever else plays, at `volumeScale` (>= 0) times the player's volume.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.f);

    // True while any of the player's voices is audible (not paused, not finished).
    bool IsPlaying() const;
    // How many voices are audible now: the assigned clip and the one-shots.
    int PlayingVoiceCount() const;

    // Hooks for AudioListener and AudioDevice.
    static void ApplyListenerPause(bool paused);
    static void ReleaseAllVoices();

private:
    struct Voice {
        unsigned Source = 0;
        AudioClipPtr Clip;  // keeps the clip (and its buffer) alive while the source refers to it
        float Scale = 1.f;
        std::uint64_t Order = 0;
        bool Held = false;  // should be playing, waits for a pause to end
    };

    template <class F>
    void ForEachVoice(F&& f) {
        f(_main);
        for (Voice& voice : _oneShots)
            f(voice);
    }
    template <class F>
    void ForEachVoice(F&& f) const {
        f(_main);
        for (const Voice& voice : _oneShots)
            f(voice);
    }
    bool Ready();
    bool IsCurrent() const;
    bool EnsureSource(Voice& voice);
    void Start(Voice& voice, const AudioClipPtr& clip, bool loop, float scale);
    void ApplyGain(const Voice& voice) const;
    void PauseVoices();
    void ResumeVoices();
    void ReleaseVoices();
    static bool Sounding(const Voice& voice);
    static bool Busy(const Voice& voice);

    AudioClipPtr _clip;
    bool _loop = false;
    float _volume = 1.f;
    bool _mute = false;
    bool _paused = false;

    Voice _main;
    std::array<Voice, OneShotVoices> _oneShots;
    std::uint32_t _generation = 0;
    std::uint64_t _order = 0;
};

}  // namespace Engine
