// The frame order every host follows: advance the clocks, hand the pointer events gathered since
// the last frame to the UI, run every component's frame step (the game root runs its systems
// there), render, then free what was destroyed and reset the frame arena.
//
// Usage (a host): FrameLoop::Step(scene, realDelta, [&] { pipeline.Render(); });
// Presenting the picture is the host's own business after Step returns.
#pragma once

#include <functional>

namespace Engine {

class Scene;

class FrameLoop {
public:
    using RenderFn = std::function<void()>;
    static void Step(Scene& scene, float realDelta, const RenderFn& render = {});
};

}  // namespace Engine
