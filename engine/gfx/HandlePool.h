// Slot table behind the typed handles: owns the objects, recycles slots with a bumped generation so
// stale handles read as absent, and keeps object addresses stable for the lifetime of the object.
//
// Not thread-safe: resources are created and destroyed on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gfx/Handles.h"

namespace Engine::Gfx {

template <typename T, typename H>
class HandlePool {
public:
    template <typename... Args>
    H Add(Args&&... args) {
        uint32_t index;
        if (!_free.empty()) {
            index = _free.back();
            _free.pop_back();
        } else {
            index = static_cast<uint32_t>(_slots.size());
            _slots.push_back(Slot{});
        }
        Slot& slot = _slots[index];
        slot.Object = std::make_unique<T>(std::forward<Args>(args)...);
        H handle = H::Make(index, slot.Generation);
        return handle;
    }

    T* Get(H handle) const {
        if (!handle) return nullptr;
        const uint32_t index = handle.Index();
        if (index >= _slots.size()) return nullptr;
        const Slot& slot = _slots[index];
        if (slot.Generation != handle.Generation() || !slot.Object) return nullptr;
        return slot.Object.get();
    }

    bool Remove(H handle) {
        if (!Get(handle)) return false;
        Slot& slot = _slots[handle.Index()];
        slot.Object.reset();
        // Generation 0 is skipped so that the handle of a recycled slot is never the "none" handle.
        slot.Generation = slot.Generation >= H::MaxGeneration ? 1 : slot.Generation + 1;
        _free.push_back(handle.Index());
        return true;
    }

    template <typename Fn>
    void ForEach(Fn&& fn) const {
        for (uint32_t i = 0; i < _slots.size(); ++i)
            if (_slots[i].Object) fn(H::Make(i, _slots[i].Generation), *_slots[i].Object);
    }

    int Count() const {
        int n = 0;
        for (const Slot& s : _slots)
            n += s.Object ? 1 : 0;
        return n;
    }

    void Clear() {
        for (uint32_t i = 0; i < _slots.size(); ++i)
            if (_slots[i].Object) Remove(H::Make(i, _slots[i].Generation));
    }

private:
    struct Slot {
        uint32_t Generation = 1;
        std::unique_ptr<T> Object;
    };
    std::vector<Slot> _slots;
    std::vector<uint32_t> _free;
};

}  // namespace Engine::Gfx
