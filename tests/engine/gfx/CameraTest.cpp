#include "engine/gfx/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

namespace {
// Half the width the view shows at unit depth, from the projection matrix itself.
float HalfWidthAtUnitDepth(const Engine::Gfx::CameraView& view) {
    return 1.0f / view.ProjectionMatrix()[0][0];
}
}  // namespace

TEST(Camera, ATallScreenKeepsTheReferenceWidthWhenAsked) {
    using Engine::Gfx::CameraView;
    CameraView reference;
    reference.FieldOfView = 45.f;
    reference.Rect = {0, 0, 540, 960};  // 9:16
    const float width = HalfWidthAtUnitDepth(reference);

    struct Case {
        int W, H;
        float Keep;
        bool SameWidth;     // the sides are kept
        bool SameVertical;  // the field of view stays as authored
    };
    const Case cases[] = {
        {390, 844, 0.5625f, true, false},  // a tall phone: the view opens up and keeps the sides
        {540, 960, 0.5625f, true, true},   // the reference itself
        {720, 960, 0.5625f, false, true},  // wider than the reference: as authored
        {390, 844, 0.f, false, true},      // off: the sides are cut
    };
    for (const Case& c : cases) {
        CameraView view = reference;
        view.Rect = {0, 0, c.W, c.H};
        view.KeepWidthBelowAspect = c.Keep;
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " keep " + std::to_string(c.Keep));
        EXPECT_EQ(std::abs(HalfWidthAtUnitDepth(view) - width) < 1e-4f, c.SameWidth);
        EXPECT_EQ(view.EffectiveFieldOfView() == 45.f, c.SameVertical);
    }
}
