/*
 * Steps a scene one frame at a time with a constant step: each frame runs the hook, moves the due
 * script entries into PointerQueue, then calls FrameLoop::Step.
 */
#include "engine/platform/headless/HeadlessHost.h"

#include <algorithm>

#include "engine/base/Time.h"
#include "engine/input/PointerQueue.h"

namespace Engine {

HeadlessHost::HeadlessHost(Scene& scene, HeadlessHostDesc desc) : _scene(scene), _desc(desc) {}

void HeadlessHost::Script(int frame, const PointerEvent& event) {
    // Keep the script sorted by frame, stable within a frame.
    auto at = std::upper_bound(_script.begin(), _script.end(), frame,
                               [](int f, const Scripted& s) { return f < s.Frame; });
    _script.insert(at, Scripted{frame, event});
}

void HeadlessHost::RunFrame() {
    const int frame = Time::FrameCount() + 1;
    if (_beforeFrame) _beforeFrame(frame);
    auto it = _script.begin();
    while (it != _script.end() && it->Frame <= frame) {
        PointerQueue::Push(it->Event);
        ++it;
    }
    // Entries at or before this frame go, so one scripted for a frame already past is delivered in
    // the next one, and none is delivered twice.
    _script.erase(_script.begin(), it);
    FrameLoop::Step(_scene, _desc.FixedStep, _render);
    ++_framesRun;
}

void HeadlessHost::Run(int frames) {
    for (int i = 0; i < frames; ++i)
        RunFrame();
}

}  // namespace Engine
