// Measures the real time between two frames for a host: the seconds since the previous tick, with
// the nominal step standing in for the first frame (it has no previous frame to measure from) and
// for the first frame after a Restart (a hidden page or a paused loop, whose gap is no frame time).
// Time never runs backwards: a clock that steps back gives 0.
//
// Usage: FrameClock clock; every frame FrameLoop::Step(scene, clock.Tick(nowSeconds), render);
#pragma once

namespace Engine {

class FrameClock {
public:
    static constexpr float FirstFrameSeconds = 1.f / 60.f;

    float Tick(double nowSeconds);
    void Restart() { _started = false; }

private:
    double _last = 0.0;
    bool _started = false;
};

}  // namespace Engine
