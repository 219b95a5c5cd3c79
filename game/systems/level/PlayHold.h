// Holding play behind a screen that covers it (the pause screen, the start screen): game time
// stands still, and the level's timers that count real time stop with it (the teleport and dream
// waits, the sleep cooldown, the delays between processes), so nothing that waits on them fires
// behind the screen. A hold may pause the sound too (the pause screen does; the start screen lets the
// music play). Holds nest: play resumes when the last one is released, the sound when the last hold
// that paused it is.
//
// The running game owns one (GlobalState::PlayHold()); a screen that holds play keeps a weak link
// to it, so a screen that outlives the game has nothing left to release. A hold still in place when
// the game goes gives time and sound back.
//
// Usage, from a screen: Acquire() when it shows, Hold(state) every frame while it shows, Release()
// when it hides (a null state: no level to hold, time still stands). The timers keep their meaning (marks on
// the real-time clock): each Hold moves the marks on by the real time passed since the previous call, so
// their elapsed time stands still. Systems that run before the popup manager in a frame see at most that
// frame's step more. Main thread only.
#pragma once

namespace Tessel::Pellow {
class GlobalState;
}

namespace Tessel::Pellow::Systems {

class PlayHold {
public:
    PlayHold() = default;
    PlayHold(const PlayHold&) = delete;
    PlayHold& operator=(const PlayHold&) = delete;
    ~PlayHold();

    void Acquire(bool pauseSound);
    void Hold(GlobalState* state);
    // With the state, the real time since the last Hold is taken off the timers too. `pauseSound` as
    // given to the matching Acquire.
    void Release(GlobalState* state, bool pauseSound);
    bool Held() const { return _holds > 0; }

    // Moves every real-time mark of the level on by `seconds`.
    static void ShiftTimers(GlobalState& state, float seconds);

private:
    int _holds = 0;
    int _soundHolds = 0;
    float _resumeTimeScale = 1.0f;
    float _lastRealTime = 0.0f;
};

}  // namespace Tessel::Pellow::Systems
