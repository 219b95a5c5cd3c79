// Render-side state that worker jobs may read: the camera's six frustum planes in a flat buffer, the
// list of tracked GPU memory records, and how far the renderer draws shadows.
#pragma once

#include <array>
#include <optional>

#include <glm/vec4.hpp>

#include "engine/jobs/JobArray.h"
#include "engine/jobs/JobList.h"
#include "game/systems/render/GpuMemoryCache.h"

namespace Tessel::Pellow::Systems {

class WorldRenderState {
public:
    static constexpr int PlanesCount = 6;

    WorldRenderState();
    WorldRenderState(const WorldRenderState&) = delete;
    WorldRenderState& operator=(const WorldRenderState&) = delete;

    Engine::JobList<Systems::GpuMemoryCache> GpuMemoryCache;
    // Entry i: (inward normal x, y, z, distance); p is inside plane i when dot(n, p) + distance > 0.
    // Order: left, right, bottom, top, near, far.
    Engine::JobArray<glm::vec4> FrustumPlanes;
    // Receives the planes from the camera every frame, so the refresh allocates nothing.
    std::array<glm::vec4, PlanesCount> Frustum{};
    // Written by the camera follow each frame of play (blended between camp and field); the renderer
    // hands it to the pipeline before it draws. Unset, the pipeline keeps its own distance.
    std::optional<float> ShadowDistance;

    void Dispose();
};

}  // namespace Tessel::Pellow::Systems
