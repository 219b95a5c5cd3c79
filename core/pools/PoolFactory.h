// Process-wide stacks of idle scene objects, one per key type. Taking pops the most recently
// returned object or, when the stack is empty, asks an allocator for a fresh one. The key may differ
// from the object type (an "impostor" pool keyed by a marker record), so several pools can hold
// objects of one type (all flying items are plain transforms) without mixing them.
//
// Main thread only. Pools survive level changes; each registers a reset so tests can empty them.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/StaticResets.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace Corvane::Core {

namespace Detail {
// A pooled scene object may be destroyed behind the pool's back (a level teardown, a test clearing
// its scene); such an entry must never be handed out again.
template <typename T>
bool IsUsable(const T&) {
    return true;
}
template <typename T>
bool IsUsable(const Engine::Ref<T>& ref) {
    return static_cast<bool>(ref);
}
template <typename T>
concept SceneObjectType = std::is_base_of_v<Engine::SceneObject, T>;
}  // namespace Detail

class PoolFactory {
public:
    template <typename TKey, typename TData>
    class Pool {
        // Declared first: a static member's initialiser only sees what is declared before it.
        static std::vector<TData> Create();
        static void Reset();

    public:
        // Bounds the memory idle objects hold; a negative limit would mean unbounded.
        static constexpr int Limit = 200;

        // Last in, first out.
        static inline std::vector<TData> Stack = Create();

        static int Count() { return static_cast<int>(Stack.size()); }

        // Keeps nothing and returns false when full: the caller still owns the object. The object is
        // not changed (callers deactivate it first where needed).
        // A destroyed scene object is refused as well.
        static bool Push(TData item) {
            if (Limit >= 0 && Count() >= Limit) return false;
            if (!Detail::IsUsable(item)) return false;
            Stack.push_back(std::move(item));
            return true;
        }

        // Pops the most recently pushed object; false with `value` reset to none when empty. Objects
        // destroyed while they waited are dropped on the way.
        static bool Next(TData& value) {
            while (!Stack.empty()) {
                value = std::move(Stack.back());
                Stack.pop_back();
                if (Detail::IsUsable(value)) return true;
            }
            value = TData{};
            return false;
        }
    };

    template <typename T>
    static bool Push(T item) {
        return Pool<T, T>::Push(std::move(item));
    }
    // Scene objects are pooled as Refs; a raw pointer goes to the same pool as its Ref would.
    template <Detail::SceneObjectType T>
    static bool Push(T* item) {
        return Push(Engine::Ref<T>(item));
    }

    template <typename T, typename TAllocator>
    static T NextOrNew(const TAllocator& allocator) {
        T value{};
        if (Pool<T, T>::Next(value)) return value;
        return allocator.Allocate();
    }

    class Impostor {
    public:
        template <typename TKey, typename TData>
        static bool Push(TData data) {
            return Pool<TKey, TData>::Push(std::move(data));
        }
        template <typename TKey, Detail::SceneObjectType TData>
        static bool Push(TData* data) {
            return Pool<TKey, Engine::Ref<TData>>::Push(Engine::Ref<TData>(data));
        }

        template <typename TKey, typename TData, typename TAllocator>
        static TData NextOrNew(const TAllocator& allocator) {
            TData value{};
            if (Pool<TKey, TData>::Next(value)) return value;
            return allocator.Allocate();
        }
    };
};

template <typename TKey, typename TData>
std::vector<TData> PoolFactory::Pool<TKey, TData>::Create() {
    Engine::StaticResets::Register(&Reset);
    std::vector<TData> stack;
    stack.reserve(static_cast<std::size_t>(Limit > 0 ? Limit : 0));
    return stack;
}

template <typename TKey, typename TData>
void PoolFactory::Pool<TKey, TData>::Reset() {
    Stack.clear();
}

}  // namespace Corvane::Core
