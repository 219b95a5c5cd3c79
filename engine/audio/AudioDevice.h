// The process-wide sound output: one OpenAL device and context, opened once by the host.
//
// What it does: `Open()` picks the default output (or a named one). Without a sound card, or in a
// build without OpenAL, it logs one warning and the game plays silent: every clip, player and
// listener call then does nothing and reports nothing. It does not stream, mix or resample itself;
// OpenAL does that.
//
// Usage:
//   Engine::AudioDevice::Open();          // host start-up; returns false when silent
//   ...                                   // AudioClip / AudioPlayer / AudioListener calls
//   Engine::AudioDevice::Shutdown();      // host exit (also run by the test reset between cases)
//
// Main thread only. AL objects made before a `Shutdown` are dead afterwards; clips and players
// notice through `Generation()` and make fresh ones after the next `Open`.
#pragma once

#include <cstdint>

namespace Engine {

class AudioDevice {
public:
    // Sources the context is made with. OpenAL keeps mixing state for every source it allows (256
    // by default, several megabytes), and a game plays through a handful of players of
    // 1 + AudioPlayer::OneShotVoices sources each; past this, AudioPlayer drops a sound with a warning.
    static constexpr int MonoSources = 28;
    static constexpr int StereoSources = 4;

    // Opens the output once; later calls return the state of the first one without logging again.
    // `deviceName` null means the system's default output.
    static bool Open(const char* deviceName = nullptr);
    // Stops every player, releases the context and device; `Open` may be called again afterwards.
    static void Shutdown();
    // True while a device and its context are current, i.e. sound is actually produced.
    static bool Active();
    // True when an Open failed and the game plays silent (until Shutdown): nothing will be played.
    static bool Silent();
    // Increases with every successful `Open`, so AL names from an earlier device can be told apart.
    static std::uint32_t Generation();
};

}  // namespace Engine
