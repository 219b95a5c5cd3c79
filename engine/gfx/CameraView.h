// One camera as the render interface needs it: placement, lens, pixel rectangle, clear settings and
// target, with the GL-convention view and projection matrices. The Camera scene component produces
// one from its transform each frame; tests build one directly.
#pragma once

#include <array>
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/GfxTypes.h"
#include "engine/gfx/Handles.h"

namespace Engine::Gfx {

enum class CameraClearFlags : uint8_t { Skybox, SolidColor, Depth, Nothing };

struct CameraView {
    glm::vec3 Position{0.f};
    glm::quat Rotation{1.f, 0.f, 0.f, 0.f};
    float FieldOfView = 60.f;  // vertical, degrees
    // Screens narrower than this width / height keep the width this aspect would show: the vertical
    // field of view opens up instead of the sides being cut (portrait layouts on tall phones). 0: off.
    float KeepWidthBelowAspect = 0.f;
    float NearClip = 0.3f;
    float FarClip = 1000.f;
    PixelRect Rect{0, 0, 640, 480};
    CameraClearFlags ClearFlags = CameraClearFlags::Skybox;
    glm::vec4 BackgroundColor{0.19f, 0.3f, 0.47f, 1.f};
    int32_t CullingMask = -1;          // layers drawn
    RenderTargetHandle TargetTexture;  // none: the backbuffer

    float Aspect() const { return Rect.Height > 0 ? float(Rect.Width) / float(Rect.Height) : 1.f; }
    // The vertical field of view the projection uses, after KeepWidthBelowAspect.
    float EffectiveFieldOfView() const;
    glm::vec3 Forward() const { return Rotation * glm::vec3(0.f, 0.f, 1.f); }
    // World to camera, camera looking down -z.
    glm::mat4 ViewMatrix() const;
    // GL clip space, depth -1..1.
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }
    // Left, right, bottom, top, near, far; unit normals pointing inward.
    std::array<glm::vec4, 6> FrustumPlanes() const;
    // Whether culling can use this camera: a non-empty rect, 0 < near < far, a field of view in
    // (0, 180) and finite values.
    bool IsUsable() const;
};

}  // namespace Engine::Gfx
