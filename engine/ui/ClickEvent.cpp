#include "engine/ui/ClickEvent.h"

#include <algorithm>

namespace Engine::UI {

ClickEvent::ListenerId ClickEvent::AddListener(Listener listener) {
    const ListenerId id = _nextId++;
    _entries.push_back(std::make_shared<Entry>(Entry{id, std::move(listener)}));
    return id;
}

bool ClickEvent::RemoveListener(ListenerId id) {
    for (const auto& entry : _entries)
        if (entry->Id == id && !entry->Removed) {
            entry->Removed = true;
            Compact();
            return true;
        }
    return false;
}

void ClickEvent::RemoveAllListeners() {
    for (const auto& entry : _entries)
        entry->Removed = true;
    Compact();
}

int ClickEvent::ListenerCount() const {
    return static_cast<int>(
        std::count_if(_entries.begin(), _entries.end(), [](const auto& e) { return !e->Removed; }));
}

void ClickEvent::Invoke() {
    ++_invoking;
    // Entries are only erased when no invocation runs, so indices below `count` stay valid; holding
    // the entry keeps a listener that removes itself alive until its call returns.
    const size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        const std::shared_ptr<Entry> entry = _entries[i];
        if (!entry->Removed && entry->Fn) entry->Fn();
    }
    --_invoking;
    Compact();
}

void ClickEvent::Compact() {
    if (_invoking > 0) return;
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [](const auto& e) { return e->Removed; }),
                   _entries.end());
}

}  // namespace Engine::UI
