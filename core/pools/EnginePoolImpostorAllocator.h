// The allocator of an impostor pool: copies of one template for the pool keyed by TKey, a marker
// record, so several pools can hold objects of one type (all flying items are transforms).
//
// Usage: EnginePoolImpostorAllocator<FlyingCoinRoot, Engine::Transform>::Bind(coinTemplate);
#pragma once

#include "core/pools/EngineAllocation.h"
#include "core/pools/IPoolAllocator.h"
#include "engine/scene/Ref.h"

namespace Corvane::Core {

template <typename TKey, Detail::ScenePart TData>
struct EnginePoolImpostorAllocator : IPoolAllocator<TKey, Engine::Ref<TData>> {
    Engine::Ref<TData> _model;

    // The allocator bound for this key.
    static inline EnginePoolImpostorAllocator Default{};

    EnginePoolImpostorAllocator() = default;
    explicit EnginePoolImpostorAllocator(Engine::Ref<TData> model) : _model(model) {}

    const Engine::Ref<TData>& Reference() const { return _model; }

    static void Bind(Engine::Ref<TData> model) { Default = EnginePoolImpostorAllocator(model); }

    Engine::Ref<TData> Allocate() const override { return Detail::AllocateCopy(_model); }
};

}  // namespace Corvane::Core
