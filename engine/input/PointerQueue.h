// Pointer events gathered by the host during a frame and handed to the UI between frames.
//
// Usage: the host calls Push() while polling platform events; FrameLoop calls Dispatch() before the
// frame step, which hands every event in arrival order to the installed handler (the UI event
// system) and empties the queue. With no handler the events are dropped.
#pragma once

#include <functional>
#include <vector>

#include "engine/input/PointerEvent.h"

namespace Engine {

class PointerQueue {
public:
    using Handler = std::function<void(const PointerEvent&)>;

    static void Push(const PointerEvent& event);
    static void SetHandler(Handler handler);
    // Sees every dispatched event before the handler (the debug overlay's three-finger tap).
    static void SetObserver(Handler observer);
    static void Dispatch();
    static void Clear();
    static int Pending();
};

}  // namespace Engine
