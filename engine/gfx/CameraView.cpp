#include "engine/gfx/CameraView.h"

#include <cmath>

#include "engine/math/MathUtil.h"

namespace Engine::Gfx {

glm::mat4 CameraView::ViewMatrix() const {
    return Math::ViewMatrix(Position, Rotation);
}

glm::mat4 CameraView::ProjectionMatrix() const {
    return Math::Projection(FieldOfView, Aspect(), NearClip, FarClip);
}

std::array<glm::vec4, 6> CameraView::FrustumPlanes() const {
    return Math::FrustumPlanes(ViewProjection());
}

bool CameraView::IsUsable() const {
    auto finite = [](float v) { return std::isfinite(v); };
    return Rect.Width > 0 && Rect.Height > 0 && finite(NearClip) && finite(FarClip) && NearClip > 0.f &&
           FarClip > NearClip && finite(FieldOfView) && FieldOfView > 0.f && FieldOfView < 180.f &&
           finite(Position.x) && finite(Position.y) && finite(Position.z);
}

}  // namespace Engine::Gfx
