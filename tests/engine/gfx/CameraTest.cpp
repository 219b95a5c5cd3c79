#include "engine/gfx/Camera.h"

#include <gtest/gtest.h>

#include "engine/gfx/RenderTarget.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace Engine::Gfx {
namespace {

void ExpectNear(const glm::mat4& a, const glm::mat4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(a[c][r], b[c][r], 1e-5f) << "column " << c << " row " << r;
}

TEST(Camera, ViewFollowsTheTransformInGlConventionWithAPixelRect) {
    Scene scene;
    GameObject& go = scene.CreateGameObject("Camera");
    Camera& cam = go.AddComponent<Camera>();
    const glm::quat pitch = Math::EulerToQuaternion({30, 0, 0});
    go.GetTransform().SetPositionAndRotation({1, 5, -8}, pitch);
    cam.FieldOfView = 50.f;
    cam.NearClip = 0.5f;
    cam.FarClip = 80.f;
    Camera::SetScreenSize({1080, 1920});
    cam.ViewportRect = {0.f, 0.5f, 1.f, 0.5f};

    const CameraView v = cam.GetView();
    EXPECT_EQ(v.Rect, (PixelRect{0, 960, 1080, 960}));
    ExpectNear(cam.WorldToCameraMatrix(), Math::ViewMatrix({1, 5, -8}, pitch));
    ExpectNear(cam.ProjectionMatrix(), Math::Projection(50.f, 1080.f / 960.f, 0.5f, 80.f));
    // A point just ahead of the camera is inside all six planes, one behind it is not.
    const auto planes = cam.FrustumPlanes();
    const glm::vec3 ahead = glm::vec3(1, 5, -8) + v.Forward() * 1.f,
                    behind = glm::vec3(1, 5, -8) - v.Forward();
    for (const glm::vec4& p : planes)
        EXPECT_GT(glm::dot(glm::vec3(p), ahead) + p.w, 0.f);
    EXPECT_LT(
        glm::dot(glm::vec3(planes[Math::FrustumPlane::Near]), behind) + planes[Math::FrustumPlane::Near].w,
        0.f);

    // A target texture replaces the screen as the rect's reference.
    cam.TargetTexture = RenderTarget::Create({.Width = 64, .Height = 32});
    cam.ViewportRect = {0.f, 0.f, 1.f, 1.f};
    EXPECT_EQ(cam.PixelRectangle(), (PixelRect{0, 0, 64, 32}));
    RenderTarget::Destroy(cam.TargetTexture);
    Camera::SetScreenSize({640, 480});
}

}  // namespace
}  // namespace Engine::Gfx
