// Ref<T>: a generation-checked handle to a scene object (T = GameObject, Transform or any component).
// It reads absent as soon as the object is destroyed, which is how the game asks "does it still exist".
//
// Usage:
//   Engine::Ref<Engine::Transform> root = &go.GetTransform();
//   if (root) root->SetPosition(p);          // or: if (auto* t = root.Get()) ...
// A default Ref is "none". Refs are trivially copyable values (index + generation), safe to keep in
// job data; Get() may be called from worker jobs. Two Refs compare equal when they name the same slot
// and generation, so a stale Ref is never equal to the object that later reuses its slot.
#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/scene/HandleTable.h"
#include "engine/scene/SceneObject.h"

namespace Engine {

template <class T>
class Ref {
public:
    using Type = T;

    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _handle(object ? static_cast<const SceneObject*>(object)->GetHandle() : Handle{}) {}
    Ref(T& object) : Ref(&object) {}
    // A Ref to a derived component converts to a Ref to its base.
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : _handle(other.GetHandle()) {}

    T* Get() const { return static_cast<T*>(HandleTable::Resolve(_handle)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // True when the Ref was never set (a destroyed target still has a handle: use operator bool).
    bool IsNone() const { return _handle.IsNone(); }
    Handle GetHandle() const { return _handle; }
    void Reset() { _handle = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a._handle == b._handle; }

private:
    Handle _handle;
};

}  // namespace Engine
