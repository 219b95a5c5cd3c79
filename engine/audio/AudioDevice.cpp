#include "engine/audio/AudioDevice.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"

#if PELLOW_HAS_AL
#include <AL/al.h>
#include <AL/alc.h>
#endif

#if PELLOW_HAS_AL && defined(__linux__)
#include <dlfcn.h>

#include <cstdlib>
#endif

namespace Engine {
namespace {

enum class DeviceState { Closed, Open, Silent };

struct DeviceData {
    DeviceState State = DeviceState::Closed;
    std::uint32_t Generation = 0;
#if PELLOW_HAS_AL
    ALCdevice* Device = nullptr;
    ALCcontext* Context = nullptr;
#endif
};

DeviceData& Data() {
    static DeviceData data;
    return data;
}

#if PELLOW_HAS_AL && defined(__linux__)
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

// Without a sound card the sound libraries print a page of their own errors before the open fails;
// the player gets the one line below instead. OpenAL's log level is only set when the user has not
// chosen one.
void QuietenSoundLibraries() {
#if PELLOW_HAS_AL && defined(__linux__)
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // OpenAL loads ALSA itself; the error handler is ALSA's process-wide setting, so installing it
    // through our own handle of the library reaches OpenAL's use of it too. The handle stays open.
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!alsa) return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&IgnoreAlsaError);
        return true;
    }();
    (void)done;
#endif
}

}  // namespace

bool AudioDevice::Open(const char* deviceName) {
    DeviceData& data = Data();
    if (data.State != DeviceState::Closed) return data.State == DeviceState::Open;
    // A test case that opened the device must not leave it open for the next one.
    StaticResets::Register(&AudioDevice::Shutdown);

#if PELLOW_HAS_AL
    const char* shownName = deviceName ? deviceName : "default output";
    QuietenSoundLibraries();
    data.Device = alcOpenDevice(deviceName);
    if (!data.Device) {
        Log::Warning("audio: no sound device could be opened (", shownName, "); the game plays silent");
        data.State = DeviceState::Silent;
        return false;
    }
#if defined(__EMSCRIPTEN__)
    // The browser's audio graph makes voices as they are asked for.
    const ALCint* attributes = nullptr;
#else
    // No effect sends (ALC_MAX_AUXILIARY_SENDS): the game uses none, and each costs mixing buffers
    // for every source.
    constexpr ALCint MaxAuxiliarySends = 0x20003;
    const ALCint attributes[] = {
        ALC_MONO_SOURCES, MonoSources, ALC_STEREO_SOURCES, StereoSources, MaxAuxiliarySends, 0, 0};
#endif
    data.Context = alcCreateContext(data.Device, attributes);
    if (!data.Context || alcMakeContextCurrent(data.Context) != ALC_TRUE) {
        Log::Warning("audio: no sound context on ", shownName, " (ALC error ", alcGetError(data.Device),
                     "); the game plays silent");
        if (data.Context) alcDestroyContext(data.Context);
        alcCloseDevice(data.Device);
        data.Context = nullptr;
        data.Device = nullptr;
        data.State = DeviceState::Silent;
        return false;
    }
    data.State = DeviceState::Open;
    ++data.Generation;
    AudioListener::ApplyToDevice();
    Log::Info("audio: playing on ", alcGetString(data.Device, ALC_DEVICE_SPECIFIER));
    return true;
#else
    (void)deviceName;
    Log::Warning("audio: this build has no sound output; the game plays silent");
    data.State = DeviceState::Silent;
    return false;
#endif
}

void AudioDevice::Shutdown() {
    DeviceData& data = Data();
#if PELLOW_HAS_AL
    if (data.State == DeviceState::Open) {
        // Players drop their sources first so no source still holds a clip's buffer.
        AudioPlayer::ReleaseAllVoices();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(data.Context);
        alcCloseDevice(data.Device);
        data.Context = nullptr;
        data.Device = nullptr;
    }
#endif
    data.State = DeviceState::Closed;
}

bool AudioDevice::Active() {
    return Data().State == DeviceState::Open;
}

bool AudioDevice::Silent() {
    return Data().State == DeviceState::Silent;
}

std::uint32_t AudioDevice::Generation() {
    return Data().Generation;
}

}  // namespace Engine
