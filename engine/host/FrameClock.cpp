/*
 * Stores the time on every tick, even the first: ticks at 5.0 and 5.02 give 1/60, then 0.02.
 */
#include "engine/host/FrameClock.h"

namespace Engine {

float FrameClock::Tick(double nowSeconds) {
    const bool first = !_started;
    const double elapsed = nowSeconds - _last;
    _last = nowSeconds;
    _started = true;
    if (first) return FirstFrameSeconds;
    return elapsed > 0.0 ? static_cast<float>(elapsed) : 0.f;
}

}  // namespace Engine
