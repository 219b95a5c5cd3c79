#include "game/systems/level/PlayHold.h"

#include "engine/audio/AudioListener.h"
#include "engine/base/Time.h"
#include "game/GlobalState.h"

namespace Tessel::Pellow::Systems {

PlayHold::~PlayHold() {
    if (_soundHolds > 0) Engine::AudioListener::SetPause(false);
    if (_holds > 0) Engine::Time::SetTimeScale(_resumeTimeScale);
}

void PlayHold::Acquire(bool pauseSound) {
    if (pauseSound && _soundHolds++ == 0) Engine::AudioListener::SetPause(true);
    if (_holds++ > 0) return;
    // A scale of 0 here means the host already stopped time for a focus loss; play resumes at 1.
    const float scale = Engine::Time::TimeScale();
    _resumeTimeScale = scale > 0.0f ? scale : 1.0f;
    _lastRealTime = Engine::Time::RealTimeSinceStartup();
    Engine::Time::SetTimeScale(0.0f);
}

void PlayHold::Hold(GlobalState* state) {
    if (_holds == 0) return;
    // The host gives its own time scale back when the window gets the focus back, even while the
    // player has not resumed yet.
    Engine::Time::SetTimeScale(0.0f);
    const float now = Engine::Time::RealTimeSinceStartup();
    if (state != nullptr) ShiftTimers(*state, now - _lastRealTime);
    _lastRealTime = now;
}

void PlayHold::Release(GlobalState* state, bool pauseSound) {
    if (pauseSound && _soundHolds > 0 && --_soundHolds == 0) Engine::AudioListener::SetPause(false);
    if (_holds == 0) return;
    Hold(state);
    if (--_holds > 0) return;
    Engine::Time::SetTimeScale(_resumeTimeScale);
}

void PlayHold::ShiftTimers(GlobalState& state, float seconds) {
    if (!(seconds > 0.0f)) return;
    state.PhaseSwitchTime += seconds;
    state.BattleState.LastSleepTime += seconds;
    state.BattleState.LastProcessDataTime += seconds;
}

}  // namespace Tessel::Pellow::Systems
