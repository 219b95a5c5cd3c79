// Implemented by a pooled component that wants to know when an allocator creates it: called once per
// object, on its first spawn, never on later takes from the pool.
#pragma once

namespace Corvane::Core {

class IEngineAllocatorCallback {
public:
    virtual ~IEngineAllocatorCallback() = default;
    virtual void OnEntirelyFirstSpawn() = 0;
};

}  // namespace Corvane::Core
