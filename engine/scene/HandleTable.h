// The slot table behind every scene handle: each live GameObject, Transform and Component owns one
// slot (index + generation). Destroying an object bumps its slot's generation, so every handle taken
// before reads absent at once, while the object's memory stays valid until the scene frees it.
//
// What it does not: own objects or free them (the Scene does). Index 0 is never handed out: a zero
// handle means "none". Allocate/Release are for the main thread; Resolve may run on worker jobs,
// because slots live in fixed chunks that never move when the table grows.
#pragma once

#include <cstdint>

namespace Engine {

class SceneObject;

struct Handle {
    uint32_t Index = 0;
    uint32_t Generation = 0;

    bool IsNone() const { return Index == 0; }
    friend bool operator==(Handle a, Handle b) = default;
};

class HandleTable {
public:
    static Handle Allocate(SceneObject* object);
    // Makes `handle` and every copy of it stale; releasing a stale handle does nothing.
    static void Release(Handle handle);
    // The object when the handle is still current, otherwise nullptr.
    static SceneObject* Resolve(Handle handle);
    // Number of slots in use (for leak checks in tests).
    static int LiveCount();
};

}  // namespace Engine
