#include "engine/host/FrameLoop.h"

#include "engine/base/Time.h"
#include "engine/input/PointerQueue.h"
#include "engine/jobs/Memory.h"
#include "engine/scene/Scene.h"

namespace Engine {

void FrameLoop::Step(Scene& scene, float realDelta, const RenderFn& render) {
    Time::Advance(realDelta);
    PointerQueue::Dispatch();
    scene.Update();
    if (render) render();
    scene.FlushDestroyed();
    // Temp buffers (frame-temporary event payloads) live exactly one frame.
    Memory::EndFrame();
}

}  // namespace Engine
