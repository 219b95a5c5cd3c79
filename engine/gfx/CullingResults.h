// The result of culling one camera: the renderers and lights it sees, the shadow distance, and the
// shadow queries a directional shadow pass needs (caster bounds, cascade matrices and spheres).
//
// Culling tests each renderer's world bounds against the six frustum planes and the camera's
// culling mask. Directional lights are always visible; point and spot lights when their range
// sphere touches the frustum. A renderer or light must outlive the submit of the frame it was culled
// in.
#pragma once

#include <array>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/Bounds.h"
#include "engine/gfx/CameraView.h"
#include "engine/gfx/LightSource.h"

namespace Engine::Gfx {

class Renderer;

struct VisibleLight {
    const LightSource* Light = nullptr;
    LightType Type = LightType::Directional;
    glm::vec4 FinalColor{0.f};
    glm::mat4 LocalToWorld{1.f};
};

// One cascade's culling primitive: a sphere (centre, radius in w) around the part of the view it
// covers, and the factor by which casters already covered by the previous cascade may be skipped.
struct ShadowSplitData {
    glm::vec4 CullingSphere{0.f};
    float ShadowCascadeBlendCullingFactor = 1.f;
};

struct CullingResults {
    bool Success = false;
    CameraView Camera;
    float ShadowDistance = 0.f;
    std::array<glm::vec4, 6> Planes{};
    std::vector<const Renderer*> VisibleRenderers;
    std::vector<VisibleLight> VisibleLights;

    // Fills `out` with the culling of `camera`; false (and empty lists) when the camera is unusable.
    // The shadow distance is clamped to [0, far clip]. Reuses the lists' storage.
    static bool Cull(const CameraView& camera, float shadowDistance, CullingResults& out);

    // Whether the visible light at `lightIndex` has shadow casters that can throw shadows into the
    // view within the shadow distance; `bounds` is their union.
    bool GetShadowCasterBounds(int lightIndex, Bounds& bounds) const;

    // View and projection of one cascade of a directional light, in the GL convention, and its split
    // data. Cascade c covers the view from the split ratio before it to its own (the last ends at
    // the shadow distance), as fractions of the shadow distance. The projection is orthographic and
    // its depth range reaches back along the light far enough to hold every caster over the cascade,
    // at least `nearPlaneOffset`. The centre is snapped to the shadow-map texel grid of
    // `resolution` so shadows do not shimmer when the camera moves. False for a non-directional or
    // missing light or a bad cascade index.
    bool ComputeDirectionalShadowMatricesAndCullingPrimitives(int lightIndex, int cascadeIndex,
                                                              int cascadeCount, const glm::vec3& ratios,
                                                              int resolution, float nearPlaneOffset,
                                                              glm::mat4& view, glm::mat4& projection,
                                                              ShadowSplitData& split) const;
};

// Shared tests.
bool BoundsInsidePlanes(const Bounds& b, const glm::vec4* planes, int planeCount);
// Whether a shadow caster with world bounds `b` can reach the cascade sphere along `lightDir`.
bool CasterTouchesSplit(const Bounds& b, const glm::vec3& lightDir, const glm::vec4& sphere);

}  // namespace Engine::Gfx
