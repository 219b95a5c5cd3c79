// Vibration on the player's device: a support query, a switch, a timed vibration with a strength,
// and the platform's default buzz. One backend per platform, chosen by the host.
//
// What it does: `Vibrate(milliseconds, amplitude)` clamps the amplitude to the platform scale 1..255
// and ignores non-positive durations; nothing vibrates until `SetEnabled(true)`. Backends:
// HeadlessHaptics (records calls for tests), SdlHaptics (game-controller rumble on the desktop), and
// the web one (navigator.vibrate) implementing the same three hooks. Without a host choice, the
// current backend is a silent one that reports no support.
//
// Usage:
//   Engine::Haptics::SetCurrent(std::make_unique<Engine::SdlHaptics>());   // host start-up
//   Engine::Haptics& haptics = Engine::Haptics::Current();
//   if (haptics.IsSupported()) { haptics.SetEnabled(true); haptics.Vibrate(100, 80); }
//
// Missing hardware is never an error: calls simply do nothing. Main thread only.
#pragma once

#include <memory>

namespace Engine {

class Haptics {
public:
    static constexpr int MinAmplitude = 1;
    static constexpr int MaxAmplitude = 255;
    // What DefaultVibration means on backends without a platform default of their own.
    static constexpr int DefaultMilliseconds = 200;
    static constexpr int DefaultAmplitude = 180;

    virtual ~Haptics() = default;

    // True when the device can play a vibration of a chosen duration and strength.
    virtual bool IsSupported() const = 0;
    void SetEnabled(bool enabled);
    bool Enabled() const { return _enabled; }
    void Vibrate(int milliseconds, int amplitude);
    void DefaultVibration();

    // The backend every caller uses; never null.
    static Haptics& Current();
    // Installs `backend` as the current one; null brings back the silent default.
    static void SetCurrent(std::unique_ptr<Haptics> backend);

protected:
    // Called with an amplitude already in 1..255 and a positive duration, only while enabled.
    virtual void PlayVibration(int milliseconds, int amplitude) = 0;
    virtual void PlayDefaultVibration() { PlayVibration(DefaultMilliseconds, DefaultAmplitude); }
    virtual void OnEnabledChanged(bool) {}

private:
    bool _enabled = false;
};

}  // namespace Engine
