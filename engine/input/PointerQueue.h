// Pointer events gathered by the host during a frame and handed to the UI between frames.
//
// Usage: the host calls Push() while polling platform events; FrameLoop calls Dispatch() before the
// frame step, which hands every event in arrival order to the installed handler (the UI event
// system) and empties the queue. With no handler the events are dropped. A filter, when installed,
// stands between the two: it sees every event first and decides what the handler gets in its place
// (the event itself, nothing, or others such as a cancel), through the `forward` it is given.
#pragma once

#include <functional>
#include <vector>

#include "engine/input/PointerEvent.h"

namespace Engine {

class PointerQueue {
public:
    using Handler = std::function<void(const PointerEvent&)>;
    using Filter = std::function<void(const PointerEvent& event, const Handler& forward)>;

    static void Push(const PointerEvent& event);
    static void SetHandler(Handler handler);
    // The debug overlay's three-finger tap, which keeps those fingers from the UI.
    static void SetFilter(Filter filter);
    static void Dispatch();
    static void Clear();
    static int Pending();
};

}  // namespace Engine
