/*
 * Derives matrices, frustum planes and a validity check from a CameraView's values, widening the
 * vertical field of view on narrow targets.
 */
#include "engine/gfx/CameraView.h"

#include <algorithm>
#include <cmath>

#include "engine/math/MathUtil.h"

namespace Engine::Gfx {

glm::mat4 CameraView::ViewMatrix() const {
    return Math::ViewMatrix(Position, Rotation);
}

float CameraView::EffectiveFieldOfView() const {
    const float aspect = Aspect();
    if (!(KeepWidthBelowAspect > 0.f) || !(aspect > 0.f) || aspect >= KeepWidthBelowAspect)
        return FieldOfView;
    // Same half-width at unit depth as the reference aspect: tan(v'/2) * a = tan(v/2) * reference.
    const float halfTan = std::tan(FieldOfView * 0.5f * Math::Deg2Rad) * KeepWidthBelowAspect / aspect;
    // With 60 degrees, a reference aspect of 1.6 and an actual 0.8, halfTan doubles to about
    // 1.155, giving about 98 degrees. The cap stops very narrow targets from nearing 180.
    return std::min(2.f * std::atan(halfTan) * Math::Rad2Deg, 170.f);
}

glm::mat4 CameraView::ProjectionMatrix() const {
    return Math::Projection(EffectiveFieldOfView(), Aspect(), NearClip, FarClip);
}

std::array<glm::vec4, 6> CameraView::FrustumPlanes() const {
    return Math::FrustumPlanes(ViewProjection());
}

// An infinite FarClip would pass the comparison with NearClip, so finiteness is tested separately.
bool CameraView::IsUsable() const {
    auto finite = [](float v) { return std::isfinite(v); };
    return Rect.Width > 0 && Rect.Height > 0 && finite(NearClip) && finite(FarClip) && NearClip > 0.f &&
           FarClip > NearClip && finite(FieldOfView) && FieldOfView > 0.f && FieldOfView < 180.f &&
           finite(Position.x) && finite(Position.y) && finite(Position.z);
}

}  // namespace Engine::Gfx
