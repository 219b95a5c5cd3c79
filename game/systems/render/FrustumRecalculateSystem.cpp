#include "game/systems/render/FrustumRecalculateSystem.h"

namespace Tessel::Pellow::Systems {

void FrustumRecalculateSystem::Refresh(GlobalState& state) {
    // Without a camera (tests, a scene being torn down) the planes keep their last values.
    if (const Engine::Gfx::Camera* camera = state.Camera().Get())
        Recalculate(*camera, state.WorldRenderState);
}

void FrustumRecalculateSystem::Recalculate(const Engine::Gfx::Camera& camera, WorldRenderState& renderState) {
    renderState.Frustum = camera.FrustumPlanes();
    for (int i = 0; i < WorldRenderState::PlanesCount; ++i)
        renderState.FrustumPlanes[i] = renderState.Frustum[static_cast<size_t>(i)];
}

}  // namespace Tessel::Pellow::Systems
