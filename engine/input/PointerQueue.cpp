/*
 * Buffers pointer events in one shared queue and delivers them as a batch. Dispatch swaps the two
 * vectors and walks the one it took, so pushes from a handler cannot disturb the loop and both
 * buffers keep their capacity.
 */
#include "engine/input/PointerQueue.h"

namespace Engine {
namespace {
struct QueueState {
    std::vector<PointerEvent> Events;
    std::vector<PointerEvent> Dispatching;
    PointerQueue::Handler Handler;
    PointerQueue::Filter Filter;
    QueueState() {
        Events.reserve(64);
        Dispatching.reserve(64);
    }
};
QueueState& Queue() {
    static QueueState state;
    return state;
}
}  // namespace

void PointerQueue::Push(const PointerEvent& event) {
    Queue().Events.push_back(event);
}

void PointerQueue::SetHandler(Handler handler) {
    Queue().Handler = std::move(handler);
}

void PointerQueue::SetFilter(Filter filter) {
    Queue().Filter = std::move(filter);
}

void PointerQueue::Dispatch() {
    auto& state = Queue();
    // Handlers may push follow-up events; those wait for the next dispatch.
    state.Dispatching.swap(state.Events);
    // Normally empty already; if a handler threw last time, this discards that batch instead of
    // delivering it again.
    state.Events.clear();
    if (state.Filter) {
        // A filter may call forward even with no handler installed, and calling an empty
        // std::function would throw.
        static const Handler drop = [](const PointerEvent&) {};
        const Handler& forward = state.Handler ? state.Handler : drop;
        for (const auto& event : state.Dispatching)
            state.Filter(event, forward);
    } else if (state.Handler) {
        for (const auto& event : state.Dispatching)
            state.Handler(event);
    }
    state.Dispatching.clear();
}

void PointerQueue::Clear() {
    Queue().Events.clear();
}

int PointerQueue::Pending() {
    return static_cast<int>(Queue().Events.size());
}

}  // namespace Engine
