// The headless host: no window, a fixed step of 1/60 s of game and real time per frame, scripted
// pointer events delivered before the frame they are scheduled for. Tests, the autoplay bot,
// benchmarks and screenshots run on it, so its runs are deterministic.
//
// Usage:
//   Engine::HeadlessHost host(scene);
//   host.Script(10, {Engine::PointerEventType::Down, 0, {100, 200}});   // before frame 10
//   host.Run(120);
// Frames are numbered from 1 (the frame counter after the clock advanced).
#pragma once

#include <functional>
#include <vector>

#include "engine/host/FrameLoop.h"
#include "engine/input/PointerEvent.h"

namespace Engine {

class Scene;

struct HeadlessHostDesc {
    float FixedStep = 1.f / 60.f;  // seconds of game and real time per frame
};

class HeadlessHost {
public:
    explicit HeadlessHost(Scene& scene, HeadlessHostDesc desc = {});

    // Queues `event` for delivery just before frame `frame` runs. Events of one frame keep their order.
    void Script(int frame, const PointerEvent& event);
    // Called before each frame with the number of the frame about to run; may push pointer events.
    void SetBeforeFrame(std::function<void(int frame)> hook) { _beforeFrame = std::move(hook); }
    void SetRender(FrameLoop::RenderFn render) { _render = std::move(render); }

    void RunFrame();
    void Run(int frames);
    int FramesRun() const { return _framesRun; }
    float FixedStep() const { return _desc.FixedStep; }

private:
    struct Scripted {
        int Frame;
        PointerEvent Event;
    };
    Scene& _scene;
    HeadlessHostDesc _desc;
    std::vector<Scripted> _script;
    std::function<void(int)> _beforeFrame;
    FrameLoop::RenderFn _render;
    int _framesRun = 0;
};

}  // namespace Engine
