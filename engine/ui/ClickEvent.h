// ClickEvent: the listener list of a button's click. Listeners are added and removed at run time by
// the id AddListener returns, or all at once. While the event is being invoked, a listener added
// waits for the next click and a listener removed that has not run yet is skipped; a listener may
// remove itself or others safely from inside its own call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine::UI {

class ClickEvent {
public:
    using Listener = std::function<void()>;
    using ListenerId = uint32_t;

    ClickEvent() = default;
    ClickEvent(const ClickEvent&) = delete;
    ClickEvent& operator=(const ClickEvent&) = delete;

    ListenerId AddListener(Listener listener);
    // False when no such listener is registered.
    bool RemoveListener(ListenerId id);
    void RemoveAllListeners();
    int ListenerCount() const;
    void Invoke();

private:
    struct Entry {
        ListenerId Id;
        Listener Fn;
        bool Removed = false;
    };
    void Compact();

    std::vector<std::shared_ptr<Entry>> _entries;
    ListenerId _nextId = 1;
    int _invoking = 0;
};

}  // namespace Engine::UI
