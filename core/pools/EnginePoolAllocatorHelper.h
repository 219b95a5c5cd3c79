// Taking scene objects from their pools with the bound allocators, and restoring a recycled object's
// template scale and rotation.
#pragma once

#include "core/pools/EngineAllocation.h"
#include "core/pools/EnginePoolAllocator.h"
#include "core/pools/EnginePoolImpostorAllocator.h"
#include "core/pools/PoolFactory.h"

namespace Corvane::Core {

struct EnginePoolAllocatorHelper {
    template <typename T>
    static Engine::Ref<T> NextOrNew(const EnginePoolAllocator<T>& allocator) {
        return PoolFactory::NextOrNew<Engine::Ref<T>>(allocator);
    }

    template <typename TKey, typename TData>
    static Engine::Ref<TData> NextOrNew(const EnginePoolImpostorAllocator<TKey, TData>& allocator) {
        return PoolFactory::Impostor::NextOrNew<TKey, Engine::Ref<TData>>(allocator);
    }

    // A recycled object may have been scaled or turned by its last use; callers apply this right
    // after taking it. Position is the caller's business.
    template <typename TKey, typename TData>
    static void Reset(const EnginePoolImpostorAllocator<TKey, TData>& allocator,
                      const Engine::Ref<TData>& value) {
        TData* object = value.Get();
        TData* model = allocator._model.Get();
        if (object == nullptr || model == nullptr) return;
        Engine::Transform& target = Detail::TransformOf(*object);
        const Engine::Transform& source = Detail::TransformOf(*model);
        target.SetLocalScale(source.LocalScale());
        target.SetRotation(source.Rotation());
    }
};

}  // namespace Corvane::Core
