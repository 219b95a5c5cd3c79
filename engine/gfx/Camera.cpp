/*
 * Turns the camera's fields and transform into a CameraView, converting the normalised viewport to
 * whole pixels of the target texture or, without one, of a screen size shared by all cameras.
 */
#include "engine/gfx/Camera.h"

#include <cmath>

#include "engine/gfx/RenderTarget.h"
#include "engine/scene/Transform.h"

namespace Engine::Gfx {
namespace {
glm::ivec2 s_screen{640, 480};
}

void Camera::SetScreenSize(glm::ivec2 size) {
    s_screen = size;
}
glm::ivec2 Camera::ScreenSize() {
    return s_screen;
}

PixelRect Camera::PixelRectangle() const {
    glm::ivec2 size = s_screen;
    if (const RenderTarget* t = RenderTarget::Get(TargetTexture)) size = {t->Desc().Width, t->Desc().Height};
    const glm::vec4 r = glm::clamp(ViewportRect, glm::vec4(0.f), glm::vec4(1.f));
    const glm::vec2 pixels(size);
    const int x = int(std::lround(r.x * pixels.x)), y = int(std::lround(r.y * pixels.y));
    // Offset and width are rounded separately, so the width is cut to what remains: on 101 pixels,
    // an offset and width of 0.5 both round to 51, and the width becomes 50.
    const int w = std::min(int(std::lround(r.z * pixels.x)), size.x - x);
    const int h = std::min(int(std::lround(r.w * pixels.y)), size.y - y);
    return {x, y, std::max(w, 0), std::max(h, 0)};
}

CameraView Camera::GetView() const {
    CameraView v;
    const Transform& t = GetTransform();
    v.Position = t.Position();
    v.Rotation = t.Rotation();
    v.FieldOfView = FieldOfView;
    v.KeepWidthBelowAspect = KeepWidthBelowAspect;
    v.NearClip = NearClip;
    v.FarClip = FarClip;
    v.Rect = PixelRectangle();
    v.ClearFlags = ClearFlags;
    v.BackgroundColor = BackgroundColor;
    v.CullingMask = CullingMask;
    v.TargetTexture = TargetTexture;
    return v;
}

}  // namespace Engine::Gfx
