#include "engine/gfx/CullingResults.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/gfx/RenderWorld.h"
#include "engine/gfx/Renderer.h"
#include "engine/math/MathUtil.h"

namespace Engine::Gfx {

bool BoundsInsidePlanes(const Bounds& b, const glm::vec4* planes, int planeCount) {
    for (int i = 0; i < planeCount; ++i) {
        const glm::vec3 n(planes[i]);
        // Distance of the box corner furthest along the plane normal.
        const float r = glm::dot(glm::abs(n), b.Extents);
        if (glm::dot(n, b.Center) + planes[i].w + r < 0.f) return false;
    }
    return true;
}

bool CasterTouchesSplit(const Bounds& b, const glm::vec3& lightDir, const glm::vec4& sphere) {
    if (sphere.w <= 0.f) return true;
    const float casterRadius = glm::length(b.Extents);
    const glm::vec3 d = b.Center - glm::vec3(sphere);
    const float along = glm::dot(d, lightDir);
    // Entirely downstream of the sphere: its shadow falls away from the cascade.
    if (along - casterRadius > sphere.w) return false;
    const glm::vec3 across = d - along * lightDir;
    return glm::length(across) <= sphere.w + casterRadius;
}

bool CullingResults::Cull(const CameraView& camera, float shadowDistance, CullingResults& out) {
    out.VisibleRenderers.clear();
    out.VisibleLights.clear();
    out.Camera = camera;
    out.Success = camera.IsUsable();
    if (!out.Success) return false;
    out.ShadowDistance = std::max(0.f, std::min(shadowDistance, camera.FarClip));
    out.Planes = camera.FrustumPlanes();

    for (const Renderer* r : RenderWorld::Renderers()) {
        if (!r->IsRenderable()) continue;
        if (r->Layer < 0 || r->Layer > 31 || !(camera.CullingMask & (1 << r->Layer))) continue;
        if (!BoundsInsidePlanes(r->WorldBounds(), out.Planes.data(), 6)) continue;
        out.VisibleRenderers.push_back(r);
    }
    for (const LightSource* l : RenderWorld::Lights()) {
        if (!l->IsActive()) continue;
        const glm::mat4 m = l->LocalToWorld();
        if (l->Kind != LightType::Directional) {
            const Bounds sphere{glm::vec3(m[3]), glm::vec3(l->Range)};
            if (!BoundsInsidePlanes(sphere, out.Planes.data(), 6)) continue;
        }
        out.VisibleLights.push_back(VisibleLight{l, l->Kind, l->FinalColor(), m});
    }
    return true;
}

namespace {

// The camera frustum cut at the shadow distance, widened toward the light: planes that a caster
// could lie behind and still shade the view (normals facing down the light) are dropped.
int ShadowVolumePlanes(const CullingResults& r, const glm::vec3& lightDir, glm::vec4 out[6]) {
    int n = 0;
    for (int i = 0; i < 6; ++i) {
        glm::vec4 p = r.Planes[i];
        if (i == Math::FrustumPlane::Far) {
            // Far plane moved to the shadow distance along the view axis.
            const glm::vec3 f = r.Camera.Forward();
            p = glm::vec4(-f, glm::dot(f, r.Camera.Position) + r.ShadowDistance);
        }
        if (glm::dot(glm::vec3(p), lightDir) > 1e-4f) continue;
        out[n++] = p;
    }
    return n;
}

}  // namespace

bool CullingResults::GetShadowCasterBounds(int lightIndex, Bounds& bounds) const {
    if (!Success || lightIndex < 0 || lightIndex >= static_cast<int>(VisibleLights.size())) return false;
    const VisibleLight& vl = VisibleLights[lightIndex];
    const glm::vec3 dir = vl.Light->Forward();
    glm::vec4 planes[6];
    const int count = ShadowVolumePlanes(*this, dir, planes);
    bool any = false;
    for (const Renderer* r : RenderWorld::Renderers()) {
        if (!r->IsRenderable() || r->ShadowCasting == ShadowCastingMode::Off) continue;
        const Bounds b = r->WorldBounds();
        if (!BoundsInsidePlanes(b, planes, count)) continue;
        if (any)
            bounds.Encapsulate(b);
        else
            bounds = b;
        any = true;
    }
    return any;
}

bool CullingResults::ComputeDirectionalShadowMatricesAndCullingPrimitives(
    int lightIndex, int cascadeIndex, int cascadeCount, const glm::vec3& ratios, int resolution,
    float nearPlaneOffset, glm::mat4& view, glm::mat4& projection, ShadowSplitData& split) const {
    if (!Success || lightIndex < 0 || lightIndex >= static_cast<int>(VisibleLights.size())) return false;
    if (cascadeCount < 1 || cascadeCount > 4 || cascadeIndex < 0 || cascadeIndex >= cascadeCount)
        return false;
    const VisibleLight& vl = VisibleLights[lightIndex];
    if (vl.Type != LightType::Directional) return false;

    // Split distances along the view axis.
    const float ratio[3] = {ratios.x, ratios.y, ratios.z};
    auto splitEnd = [&](int c) {
        return c >= cascadeCount - 1 ? ShadowDistance : ShadowDistance * std::clamp(ratio[c], 0.f, 1.f);
    };
    const float nearD = cascadeIndex == 0 ? Camera.NearClip : splitEnd(cascadeIndex - 1);
    const float farD = std::max(splitEnd(cascadeIndex), nearD + 1e-3f);

    // Bounding sphere of the frustum slice, centred on the view axis: the centre is placed where
    // the near and far corner rings are equally far, which keeps the radius independent of the
    // camera's rotation.
    const float tanY = std::tan(glm::radians(Camera.EffectiveFieldOfView()) * 0.5f);
    const float k2 = tanY * tanY * (1.f + Camera.Aspect() * Camera.Aspect());  // squared corner slope
    float centreD = 0.5f * (nearD + farD) * (1.f + k2);
    centreD = std::min(centreD, farD);
    const float dn = centreD - nearD, df = farD - centreD;
    const float radius = std::sqrt(std::max(dn * dn + nearD * nearD * k2, df * df + farD * farD * k2));
    glm::vec3 centre = Camera.Position + Camera.Forward() * centreD;

    // Light space: the light looks along its +z (the camera convention of ViewMatrix).
    const glm::mat4 lw = vl.LocalToWorld;
    glm::vec3 axisZ = vl.Light->Forward();
    glm::vec3 axisY = glm::normalize(glm::vec3(lw[1]));
    if (!std::isfinite(axisY.x) || std::abs(glm::dot(axisY, axisZ)) > 0.999f)
        axisY = std::abs(axisZ.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 axisX = glm::normalize(glm::cross(axisY, axisZ));
    axisY = glm::cross(axisZ, axisX);

    // Snap the centre to whole texels across the light so the map only moves in texel steps.
    const float texel = 2.f * radius / static_cast<float>(std::max(resolution, 1));
    float cx = glm::dot(centre, axisX), cy = glm::dot(centre, axisY);
    const float cz = glm::dot(centre, axisZ);
    cx = std::floor(cx / texel) * texel;
    cy = std::floor(cy / texel) * texel;
    centre = axisX * cx + axisY * cy + axisZ * cz;

    // Pull the eye back far enough to hold every caster over the cascade.
    const glm::vec4 sphere(centre, radius);
    float pullBack = std::max(nearPlaneOffset, 0.f);
    for (const Renderer* r : RenderWorld::Renderers()) {
        if (!r->IsRenderable() || r->ShadowCasting == ShadowCastingMode::Off) continue;
        const Bounds b = r->WorldBounds();
        if (!CasterTouchesSplit(b, axisZ, sphere)) continue;
        const float upstream = -(glm::dot(b.Center - centre, axisZ) - glm::length(b.Extents)) - radius;
        pullBack = std::max(pullBack, upstream);
    }
    const glm::vec3 eye = centre - axisZ * (radius + pullBack);
    const glm::mat3 basis(axisX, axisY, axisZ);
    view = Math::ViewMatrix(eye, glm::quat_cast(basis));
    projection = glm::orthoRH_NO(-radius, radius, -radius, radius, 0.f, 2.f * radius + pullBack);
    split.CullingSphere = sphere;
    split.ShadowCascadeBlendCullingFactor = 1.f;
    return true;
}

}  // namespace Engine::Gfx
