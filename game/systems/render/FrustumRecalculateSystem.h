// Copies the scene camera's six frustum planes into the render state every frame, so sphere tests
// against the view (CullingMath::CullSphere) can run in worker jobs without touching the engine.
// Runs in every phase, after the camera follow and shake have placed the camera for the frame.
#pragma once

#include "engine/gfx/Camera.h"
#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"
#include "game/systems/render/WorldRenderState.h"

namespace Tessel::Pellow::Systems {

class FrustumRecalculateSystem final : public IGameSystem<GlobalState> {
public:
    void Init(GlobalState&) override {}
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}

    // Planes in the engine's order (left, right, bottom, top, near, far), normals inward.
    static void Recalculate(const Engine::Gfx::Camera& camera, WorldRenderState& renderState);
};

}  // namespace Tessel::Pellow::Systems
