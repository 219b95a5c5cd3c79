// The scene camera component: vertical field of view, clip planes, a normalised viewport rect over
// the screen (or its target texture), clear flags and colour, culling mask. GetView() turns it and
// its transform into the CameraView the render interface takes (GL-convention view and projection,
// frustum planes). Prefab fields: "_fieldOfView", "_nearClip", "_farClip", "_viewportRect",
// "_clearFlags" (Skybox, SolidColor, Depth, Nothing), "_backgroundColor", "_cullingMask".
#pragma once

#include <array>

#include <glm/vec2.hpp>

#include "engine/gfx/CameraView.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldKind.h"

namespace Engine {
template <>
struct EnumNames<Gfx::CameraClearFlags> {
    static constexpr std::pair<const char*, Gfx::CameraClearFlags> Values[] = {
        {"Skybox", Gfx::CameraClearFlags::Skybox},
        {"SolidColor", Gfx::CameraClearFlags::SolidColor},
        {"Depth", Gfx::CameraClearFlags::Depth},
        {"Nothing", Gfx::CameraClearFlags::Nothing},
    };
};
}  // namespace Engine

namespace Engine::Gfx {

class Camera : public Component {
public:
    float FieldOfView = 60.f;
    float KeepWidthBelowAspect = 0.f;  // see CameraView
    float NearClip = 0.3f;
    float FarClip = 1000.f;
    glm::vec4 ViewportRect{0.f, 0.f, 1.f, 1.f};  // x, y, width, height as fractions of the target
    CameraClearFlags ClearFlags = CameraClearFlags::Skybox;
    glm::vec4 BackgroundColor{0.19f, 0.3f, 0.47f, 1.f};
    int32_t CullingMask = -1;
    RenderTargetHandle TargetTexture;  // none: the screen

    // The screen size the viewport rect refers to when there is no target texture; the host sets it.
    static void SetScreenSize(glm::ivec2 size);
    static glm::ivec2 ScreenSize();

    PixelRect PixelRectangle() const;
    CameraView GetView() const;
    glm::mat4 WorldToCameraMatrix() const { return GetView().ViewMatrix(); }
    glm::mat4 ProjectionMatrix() const { return GetView().ProjectionMatrix(); }
    // Left, right, bottom, top, near, far; normals inward.
    std::array<glm::vec4, 6> FrustumPlanes() const { return GetView().FrustumPlanes(); }

    template <class V>
    void Reflect(V& v) {
        v.Field("_fieldOfView", FieldOfView);
        v.Field("_keepWidthBelowAspect", KeepWidthBelowAspect);
        v.Field("_nearClip", NearClip);
        v.Field("_farClip", FarClip);
        v.Field("_viewportRect", ViewportRect);
        v.Field("_clearFlags", ClearFlags);
        v.Field("_backgroundColor", BackgroundColor);
        v.Field("_cullingMask", CullingMask);
    }
};

}  // namespace Engine::Gfx
