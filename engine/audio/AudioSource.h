// The scene's sound emitter: a component that plays through its own AudioPlayer (assigned clip with
// loop, volume and mute, plus overlapping one-shots). The game's music and effects sources are two
// of these.
//
// Prefab fields: "_clip" (an asset path such as "audio/music.ogg", or null), "_loop", "_volume",
// "_mute", "_playOnAwake" (start the clip whenever the component is enabled). Disabling or destroying
// the component stops what it plays. A copy made by Instantiate gets the fields, not the sounds.
//
// Usage: source.SetClip(clip); source.SetLoop(true); source.Play(); source.PlayOneShot(click);
// Everything else (pause, silent mode, the master volume) is as described in AudioPlayer.h.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldKind.h"

namespace Engine {

class AudioSource : public Component {
public:
    template <class V>
    void Reflect(V& v) {
        v.Field("_clip", _clip);
        v.Field("_loop", _loop);
        v.Field("_volume", _volume);
        v.Field("_mute", _mute);
        v.Field("_playOnAwake", _playOnAwake);
    }

    void SetClip(AudioClipPtr clip);
    const AudioClipPtr& Clip() const { return _clip; }
    void SetLoop(bool loop);
    bool Loop() const { return _loop; }
    void SetVolume(float volume);
    float Volume() const { return _player.Volume(); }
    void SetMute(bool mute);
    bool Mute() const { return _mute; }
    bool PlayOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool play) { _playOnAwake = play; }

    void Play() { _player.Play(); }
    void Stop() { _player.Stop(); }
    void Pause() { _player.Pause(); }
    void UnPause() { _player.UnPause(); }
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.f) {
        _player.PlayOneShot(clip, volumeScale);
    }
    bool IsPlaying() const { return _player.IsPlaying(); }

    const AudioPlayer& Player() const { return _player; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    AudioClipPtr _clip;
    bool _loop = false;
    float _volume = 1.f;
    bool _mute = false;
    bool _playOnAwake = false;
    AudioPlayer _player;
};

// Clip fields in prefabs: an asset path decoded at load time, or null for none. A file that cannot be
// read or decoded is a problem of the prefab, reported with the decoder's reason.
template <>
struct FieldKind<AudioClipPtr> {
    static void Read(FieldReadContext& context, const Json& json, AudioClipPtr& field);
};

}  // namespace Engine
