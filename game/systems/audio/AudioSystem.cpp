#include "game/systems/audio/AudioSystem.h"

#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "game/db/AudioDb.h"
#include "game/db/DbManager.h"
#include "game/events/PlaySoundEffectEvent.h"
#include "game/events/StartBackgroundMusicEvent.h"
#include "game/events/StopAudioEffectsEvent.h"
#include "game/events/StopBackgroundMusicEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"

namespace Tessel::Pellow::Systems {

using Framework::ChannelBus;
using Framework::ChannelHelper;

namespace {

std::vector<Engine::AudioClipPtr> LoadClips(const std::vector<AssetRef<Engine::AudioClip>>& refs) {
    std::vector<Engine::AudioClipPtr> clips;
    clips.reserve(refs.size());
    // A failed load logs its reason; the slot stays null so the indices keep their meaning.
    for (const AssetRef<Engine::AudioClip>& ref : refs)
        clips.push_back(ref ? Engine::AudioClip::Load(ref.Path) : nullptr);
    return clips;
}

// The clip at `index`, or null (with a warning) when the database has no such entry.
Engine::AudioClipPtr ClipAt(const std::vector<Engine::AudioClipPtr>& clips, int32_t index, const char* what) {
    if (index < 0 || static_cast<size_t>(index) >= clips.size()) {
        Engine::Log::Warning("no ", what, " clip ", index, " in the audio database (", clips.size(),
                             " clips); the request is dropped");
        return nullptr;
    }
    return clips[static_cast<size_t>(index)];
}

}  // namespace

void AudioSystem::Init(GlobalState& state) {
    // Every host needs the output once the game runs, so the game asks for it rather than each host;
    // without a sound card this logs once and the game plays silent.
    _ownsDevice = !Engine::AudioDevice::Active() && Engine::AudioDevice::Open();
    const AudioDb& db = state.DbManager().AudioDb();
    _soundSfx = LoadClips(db.SoundSfx);
    _backgroundMusic = LoadClips(db.BackgroundMusic);
}

void AudioSystem::Refresh(GlobalState& state) {
    ApplySoundEffectPlay(state);
    ApplyBackgroundMusicStart(state);
    ApplyMusicStop(state);
    ApplySoundEffectsStop(state);
}

// Closing the output finishes what the driver writes (a wave file ends cleanly) before the process
// exits; an output the host opened is the host's to close.
void AudioSystem::Dispose(GlobalState&) {
    if (!_ownsDevice) return;
    _ownsDevice = false;
    Engine::AudioDevice::Shutdown();
}

void AudioSystem::ApplySoundEffectPlay(GlobalState& state) {
    const auto event = ChannelHelper::Pull(ChannelBus<Events::PlaySoundEffectEvent>::Channel);
    if (!event.HasValue) return;
    Engine::AudioClipPtr clip = ClipAt(_soundSfx, static_cast<int32_t>(event.Value.Type), "sound effect");
    Engine::AudioSource* source = state.AudioSource().Get();
    if (clip && source != nullptr) source->PlayOneShot(clip);
}

void AudioSystem::ApplyBackgroundMusicStart(GlobalState& state) {
    const auto event = ChannelHelper::Pull(ChannelBus<Events::StartBackgroundMusicEvent>::Channel);
    if (!event.HasValue) return;
    Engine::AudioClipPtr clip = ClipAt(_backgroundMusic, event.Value.Id, "music");
    Engine::AudioSource* source = state.BackgroundAudioSource().Get();
    if (!clip || source == nullptr) return;
    source->SetClip(std::move(clip));
    source->SetLoop(true);
    source->Play();
}

// The stops only test their channels: the frame clear empties them, so each request acts once.
void AudioSystem::ApplyMusicStop(GlobalState& state) {
    if (!ChannelHelper::CanDrain(ChannelBus<Events::StopBackgroundMusicEvent>::Channel)) return;
    if (Engine::AudioSource* source = state.BackgroundAudioSource().Get()) source->Stop();
}

void AudioSystem::ApplySoundEffectsStop(GlobalState& state) {
    if (!ChannelHelper::CanDrain(ChannelBus<Events::StopAudioEffectsEvent>::Channel)) return;
    if (Engine::AudioSource* source = state.AudioSource().Get()) source->Stop();
}

}  // namespace Tessel::Pellow::Systems
