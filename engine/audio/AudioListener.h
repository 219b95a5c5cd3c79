// The ear of the scene: a master volume over every player and a global pause (the pause screen
// silences music and effects at once and lets them go on where they stopped).
//
// Usage: Engine::AudioListener::SetPause(true); ... SetPause(false); SetVolume(0.5f);
// While paused, players still accept Play/PlayOneShot; those sounds start when the pause ends.
// Main thread only; without a device the values are kept and nothing else happens.
#pragma once

namespace Engine {

class AudioListener {
public:
    // Master gain in [0, 1]; values outside are clamped, NaN counts as 0.
    static void SetVolume(float volume);
    static float Volume();
    static void SetPause(bool paused);
    static bool Paused();

    // Pushes the current volume to a freshly opened device (called by AudioDevice).
    static void ApplyToDevice();
};

}  // namespace Engine
