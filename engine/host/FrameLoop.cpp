#include "engine/host/FrameLoop.h"

#include "engine/base/Time.h"
#include "engine/input/Keyboard.h"
#include "engine/input/PointerQueue.h"
#include "engine/jobs/Memory.h"
#include "engine/scene/Scene.h"

namespace Engine {

void FrameLoop::Step(Scene& scene, float realDelta, const RenderFn& render) {
    Time::Advance(realDelta < MaxFrameSeconds ? realDelta : MaxFrameSeconds);
    PointerQueue::Dispatch();
    scene.Update();
    // Presses of this frame were seen by the frame step; from now on they are only held keys.
    Keyboard::EndFrame();
    if (render) render();
    scene.FlushDestroyed();
    // Temp buffers (frame-temporary event payloads) live exactly one frame.
    Memory::EndFrame();
}

}  // namespace Engine
