/*
 * Forwards settings to the owned AudioPlayer and keeps a copy in the prefab fields. Awake has to
 * push those fields into the player before OnEnable may start the clip, and OnDisable silences it.
 * The reader at the end turns a prefab value into a loaded clip.
 */
#include "engine/audio/AudioSource.h"

namespace Engine {

void AudioSource::SetClip(AudioClipPtr clip) {
    _clip = clip;
    _player.SetClip(std::move(clip));
}

void AudioSource::SetLoop(bool loop) {
    _loop = loop;
    _player.SetLoop(loop);
}

void AudioSource::SetVolume(float volume) {
    _player.SetVolume(volume);
    // Read back so the field holds the clamped value: 1.5 is stored as 1.
    _volume = _player.Volume();
}

void AudioSource::SetMute(bool mute) {
    _mute = mute;
    _player.SetMute(mute);
}

void AudioSource::Awake() {
    // The fields come from a prefab or a copy; the player starts from defaults.
    _player.SetClip(_clip);
    _player.SetLoop(_loop);
    _player.SetVolume(_volume);
    _volume = _player.Volume();
    _player.SetMute(_mute);
}

void AudioSource::OnEnable() {
    if (_playOnAwake) _player.Play();
}

void AudioSource::OnDisable() {
    _player.Stop();
}

void FieldKind<AudioClipPtr>::Read(FieldReadContext& context, const Json& json, AudioClipPtr& field) {
    if (json.is_null()) {
        field = nullptr;
        return;
    }
    if (!json.is_string()) {
        context.Problem("an OGG Vorbis asset path or null, got " + FieldReadContext::Describe(json));
        // A wrong type or a failed load reports a problem and leaves `field` as it was.
        return;
    }
    std::string error;
    if (AudioClipPtr clip = AudioClip::Load(json.get_ref<const std::string&>(), &error))
        field = std::move(clip);
    else
        context.Problem("a playable OGG Vorbis asset, but " + error);
}

}  // namespace Engine
