// The frame order every host follows: advance the clocks, hand the pointer events gathered since
// the last frame to the UI, run every component's frame step (the game root runs its systems
// there), render, then free what was destroyed and reset the frame arena.
//
// Usage (a host): FrameLoop::Step(scene, realDelta, [&] { pipeline.Render(); });
// A frame longer than MaxFrameSeconds advances every clock by MaxFrameSeconds only.
// Presenting the picture is the host's own business after Step returns.
#pragma once

#include <functional>

namespace Engine {

class Scene;

class FrameLoop {
public:
    using RenderFn = std::function<void()>;
    // The most one frame counts for, in seconds: a stall (the process suspended, a debugger break, a
    // swapped-out machine) plays as one slow frame, not as seconds of game at once. Two frames at
    // 60 Hz, because the walk's push-back off the edge of the ground grows with the square of the
    // frame time: at a tenth of a second it threw the player two and a half field cells back, past
    // the walls. Below 30 frames per second the game runs slower than the wall clock instead.
    static constexpr float MaxFrameSeconds = 1.f / 30.f;

    static void Step(Scene& scene, float realDelta, const RenderFn& render = {});
};

}  // namespace Engine
