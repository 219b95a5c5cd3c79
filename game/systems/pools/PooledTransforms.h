// Taking a transform from one of the game's keyed impostor pools: a pooled object when one is idle,
// a fresh copy of the pool's template otherwise, reset to its template's state either way.
#pragma once

#include "core/pools/EnginePoolAllocatorHelper.h"
#include "core/pools/EnginePoolImpostorAllocator.h"
#include "engine/scene/Transform.h"

namespace Tessel::Pellow::Systems {

template <class TKey>
Engine::Transform* TakeFromPool() {
    using Corvane::Core::EnginePoolAllocatorHelper;
    const auto& allocator = Corvane::Core::EnginePoolImpostorAllocator<TKey, Engine::Transform>::Default;
    const Engine::Ref<Engine::Transform> item = EnginePoolAllocatorHelper::NextOrNew(allocator);
    EnginePoolAllocatorHelper::Reset(allocator, item);
    return item.Get();
}

}  // namespace Tessel::Pellow::Systems
