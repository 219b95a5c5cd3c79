/*
 * Derives all clocks from one real delta. At scale 0.5 a 0.3 s frame adds 0.3 to real time but
 * 0.05 to game time.
 */
#include "engine/base/Time.h"

#include <algorithm>

namespace Engine {

void Time::Advance(float realDelta) {
    realDelta = std::max(realDelta, 0.f);
    s_unscaledDeltaTime = realDelta;
    s_realTime += realDelta;
    s_deltaTime = std::min(realDelta, MaxDeltaTime) * s_timeScale;
    s_gameTime += s_deltaTime;
    ++s_frameCount;
}

void Time::Reset() {
    s_gameTime = 0.f;
    s_deltaTime = 0.f;
    s_unscaledDeltaTime = 0.f;
    s_realTime = 0.f;
    s_timeScale = 1.f;
    s_frameCount = 0;
}

}  // namespace Engine
