// The allocator of a plain pool of scene components (the component type is its own pool key):
// copies of one template, bound once at start-up.
//
// Usage: EnginePoolAllocator<RectHighlight>::Bind(templ);
//        auto h = EnginePoolAllocatorHelper::NextOrNew(EnginePoolAllocator<RectHighlight>::Default);
#pragma once

#include "core/pools/EngineAllocation.h"
#include "core/pools/IPoolAllocator.h"
#include "engine/scene/Ref.h"

namespace Corvane::Core {

template <Detail::ScenePart T>
struct EnginePoolAllocator : IPoolAllocator<Engine::Ref<T>> {
    // The template; a Ref so a destroyed template reads as absent instead of dangling.
    Engine::Ref<T> _model;

    // The allocator bound for this type.
    static inline EnginePoolAllocator Default{};

    EnginePoolAllocator() = default;
    explicit EnginePoolAllocator(Engine::Ref<T> model) : _model(model) {}

    // A later Bind changes the template only for objects created afterwards.
    static void Bind(Engine::Ref<T> model) { Default = EnginePoolAllocator(model); }

    // A deactivated copy of the model; none (and an error in the log) when no model is bound.
    Engine::Ref<T> Allocate() const override { return Detail::AllocateCopy(_model); }
};

}  // namespace Corvane::Core
