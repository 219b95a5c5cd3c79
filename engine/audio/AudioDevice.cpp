#include "engine/audio/AudioDevice.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"

#if PELLOW_HAS_AL
#include <AL/al.h>
#include <AL/alc.h>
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

}  // namespace

bool AudioDevice::Open(const char* deviceName) {
    DeviceData& data = Data();
    if (data.State != DeviceState::Closed) return data.State == DeviceState::Open;
    // A test case that opened the device must not leave it open for the next one.
    StaticResets::Register(&AudioDevice::Shutdown);

#if PELLOW_HAS_AL
    const char* shownName = deviceName ? deviceName : "default output";
    data.Device = alcOpenDevice(deviceName);
    if (!data.Device) {
        Log::Warning("audio: no sound device could be opened (", shownName, "); the game plays silent");
        data.State = DeviceState::Silent;
        return false;
    }
    data.Context = alcCreateContext(data.Device, nullptr);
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

std::uint32_t AudioDevice::Generation() {
    return Data().Generation;
}

}  // namespace Engine
