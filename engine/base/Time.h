// Engine clocks: game time (scaled), frame time, unscaled frame time, real time since start-up and
// the frame counter. The host advances them once per frame; the headless host with a fixed step,
// so runs are deterministic.
//
// Usage: Engine::Time::DeltaTime() in a frame step; the host calls Engine::Time::Advance(realDt).
// Main thread only.
#pragma once

#include <cstdint>

namespace Engine {

class Time {
public:
    // Game time is scaled; a frame never advances game time by more than this many seconds, so a
    // long stall (a breakpoint, a minimised window) does not teleport the player.
    static constexpr float MaxDeltaTime = 0.1f;

    static float GameTime() { return s_gameTime; }
    static float DeltaTime() { return s_deltaTime; }
    static float UnscaledDeltaTime() { return s_unscaledDeltaTime; }
    static float RealTimeSinceStartup() { return s_realTime; }
    static int FrameCount() { return s_frameCount; }
    static float TimeScale() { return s_timeScale; }
    static void SetTimeScale(float scale) { s_timeScale = scale < 0.f ? 0.f : scale; }

    // Starts a new frame that took `realDelta` seconds of real time.
    static void Advance(float realDelta);
    // Back to the start-up state (time 0, frame 0, scale 1).
    static void Reset();

private:
    static inline float s_gameTime = 0.f;
    static inline float s_deltaTime = 0.f;
    static inline float s_unscaledDeltaTime = 0.f;
    static inline float s_realTime = 0.f;
    static inline float s_timeScale = 1.f;
    static inline int s_frameCount = 0;
};

}  // namespace Engine
