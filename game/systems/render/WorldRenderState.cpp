#include "game/systems/render/WorldRenderState.h"

#include "core/EngineHelper.h"

namespace Tessel::Pellow::Systems {

WorldRenderState::WorldRenderState()
    : GpuMemoryCache(4, Engine::Allocator::Persistent, "WorldRenderState.GpuMemoryCache"),
      // Written in full by every frame's refresh before anything reads it.
      FrustumPlanes(PlanesCount, Engine::Allocator::Persistent, Engine::ClearOption::UninitializedMemory,
                    "WorldRenderState.FrustumPlanes") {}

void WorldRenderState::Dispose() {
    Corvane::Core::EngineHelper::SafeRelease(FrustumPlanes);
    Corvane::Core::EngineHelper::SafeRelease(GpuMemoryCache);
}

}  // namespace Tessel::Pellow::Systems
