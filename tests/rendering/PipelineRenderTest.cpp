// The pipeline on the GL device, offscreen on llvmpipe: shadows darken what they fall on and fade out
// by the shadow distance, the stand-in and copied textures read what they should, and the shipped
// look (boxes on snow under the lit shaders) holds together. Checks are statistics of picture
// regions; every picture is saved as a PNG on failure (all of them with PELLOW_SAVE_RENDERS=1).
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "engine/assets/AssetRoot.h"
#include "engine/gfx/GlDevice.h"
#include "rendering/RavarUvorazavEdedu.h"
#include "rendering/VizurEzarozed.h"
#include "tests/rendering/RenderTestSupport.h"

#if PELLOW_HAS_GL

namespace Tessel::Rendering {
namespace {

using namespace Engine::Gfx;
using namespace Testing;

constexpr int W = 180, H = 320;

// A world-pass shader whose colour is `expression`: flat colours and probes that show what the
// pipeline's textures hold at the pixel.
std::string ProbeSource(const std::string& expression) {
    return R"(
#common
uniform vec4 _BaseColor;
uniform sampler2D _CameraColorTexture;
uniform sampler2D _CameraDepthTexture;
uniform vec4 _CameraBufferSize;
#pass Probe
Tags { "LightMode"="RivuzOriro" }
#vertex
in vec3 a_Position;
void main() { gl_Position = _MatrixVP * (OBJECT_TO_WORLD * vec4(a_Position, 1.0)); }
#fragment
out vec4 fragColor;
void main() {
    vec2 screenUv = gl_FragCoord.xy * _CameraBufferSize.xy;
    fragColor = )" +
           expression + R"(;
}
)";
}

class PipelineRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_gl = OffscreenGl::Create(W, H, s_error); }
    static void TearDownTestSuite() { s_gl.reset(); }

    void SetUp() override {
        if (!s_gl) GTEST_SKIP() << "No offscreen GL context: " << s_error;
        s_gl->MakeCurrent();
        device = std::make_unique<GlDevice>(glm::ivec2(W, H));
        context = std::make_unique<RenderContext>(*device);
        scene = std::make_unique<TestScene>();
        asset._defaultBlit = Engine::EngineShaders::Load("world/Blit.shader");
        RenderSettings::Skybox() =
            std::make_shared<Material>(Engine::EngineShaders::Load("world/Sky.shader"), "Sky");
        camera.Rect = {0, 0, W, H};
        camera.NearClip = 0.3f;
        camera.FarClip = 80.f;
        camera.FieldOfView = 50.f;
        camera.Position = {0, 9, -9};
        camera.Rotation = Engine::Math::EulerToQuaternion({42, 0, 0});
    }
    void TearDown() override {
        if (!s_gl) return;
        if (HasFailure() || std::getenv("PELLOW_SAVE_RENDERS"))
            last.Save(::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix);
        pipeline.reset();
        scene.reset();
        for (ShaderHandle h : probes)
            Shader::Destroy(h);
        context.reset();
        device.reset();
    }

    Picture RenderFrame() {
        if (!pipeline) pipeline = asset.CreatePipeline();
        pipeline->Render(*context, std::span(&camera, 1));
        Picture p{W, H, {}};
        EXPECT_TRUE(device->ReadPixels({}, {0, 0, W, H}, p.Rgba));
        last = p;
        return p;
    }
    glm::ivec2 Screen(glm::vec3 world) const {
        const glm::vec3 s = Engine::Math::WorldToScreenPoint(
            world, camera.ViewMatrix(), camera.ProjectionMatrix(), glm::vec4(0, 0, W, H));
        return {int(s.x), int(s.y)};
    }
    // Where the sun's ray through `point` meets the ground.
    static glm::vec3 OnGroundBehind(glm::vec3 point, const LightSource& sun) {
        const glm::vec3 d = sun.Forward();
        return point + d * (-point.y / d.y);
    }
    // Two ground points by a box standing on the ground: one in the shadow of its top, one as far to
    // the side of that, in the sun.
    struct GroundProbes {
        glm::vec3 Shaded, Lit;
    };
    GroundProbes ProbesBy(glm::vec3 boxCentre, float halfHeight, const LightSource& sun,
                          float side = 3.f) const {
        const glm::vec3 shaded = OnGroundBehind(boxCentre + glm::vec3(0, halfHeight, 0), sun);
        const glm::vec3 d = glm::normalize(glm::vec3(sun.Forward().x, 0.f, sun.Forward().z));
        const GroundProbes probes{shaded, shaded + glm::vec3(-d.z, 0.f, d.x) * side};
        for (const glm::vec3 p : {probes.Shaded, probes.Lit}) {
            const glm::ivec2 at = Screen(p);
            EXPECT_TRUE(at.x >= 3 && at.x < W - 3 && at.y >= 3 && at.y < H - 3) << "probe off screen";
        }
        return probes;
    }
    std::shared_ptr<Material> Probe(const std::string& expression, int queue = RenderQueue::Geometry,
                                    glm::vec4 color = glm::vec4(1.f)) {
        probes.push_back(Shader::FromSource(ProbeSource(expression), "Probe.shader"));
        auto m = std::make_shared<Material>(probes.back(), expression);
        m->SetColor("_BaseColor", color);
        m->SetRenderQueue(queue);
        return m;
    }
    // A square facing the camera `distance` ahead of it, covering the middle of the picture.
    Renderer& FacingQuad(std::shared_ptr<Material> material, float distance, float size) {
        const glm::mat4 world =
            glm::translate(glm::mat4(1.f), camera.Position + camera.Forward() * distance) *
            glm::mat4_cast(camera.Rotation) * glm::scale(glm::mat4(1.f), glm::vec3(size));
        return scene->Add(scene->Keep(Primitives::Quad()), std::move(material), world);
    }

    static inline std::unique_ptr<OffscreenGl> s_gl;
    static inline std::string s_error;
    std::unique_ptr<GlDevice> device;
    std::unique_ptr<RenderContext> context;
    std::unique_ptr<TestScene> scene;
    RavarUvorazavEdedu asset;
    std::unique_ptr<VizurEzarozed> pipeline;
    CameraView camera;
    std::vector<ShaderHandle> probes;
    Picture last;
    std::string suffix;
};

// Each check compares the same pixels with the caster's shadow switched on and off, so only the
// shadow can make the difference.
TEST_F(PipelineRenderTest, ACasterDarkensTheGroundBehindIt) {
    auto ground = TestScene::WorldMaterial("world/Lit.shader", {0.7f, 0.7f, 0.7f, 1.f});
    scene->Add(scene->Keep(Primitives::Plane(40.f)), ground, glm::mat4(1.f));
    Renderer& box = scene->AddBox(TestScene::WorldMaterial("world/Lit.shader", {0.9f, 0.25f, 0.2f, 1.f}),
                                  {0, 1, 2}, glm::vec3(2.f));
    const LightSource& sun = scene->AddSun({40, 35, 0}, {1.f, 0.95f, 0.85f, 1.f});
    const auto [shaded, lit] = ProbesBy({0, 1, 2}, 1.f, sun, 2.5f);

    using Blend = Passes::ShadowmapSettings::CascadeBlendMode;
    for (const auto& [cascades, blend] : {std::pair{1, Blend::Soft}, std::pair{4, Blend::Soft},
                                          std::pair{4, Blend::Dither}, std::pair{4, Blend::Hard}}) {
        suffix = "_" + std::to_string(cascades) + "_blend" + std::to_string(int(blend));
        asset._shadowmap.Cascades = cascades;
        asset._shadowmap.CascadeBlend = blend;
        asset._shadowmap.Filter = cascades == 1 ? Passes::ShadowmapSettings::FilterType::PCF2x2
                                                : Passes::ShadowmapSettings::FilterType::PCF7x7;
        pipeline.reset();
        box.ShadowCasting = ShadowCastingMode::Off;
        const Picture bare = RenderFrame();
        box.ShadowCasting = ShadowCastingMode::On;
        const Picture p = RenderFrame();
        const float shadow =
            Picture::Luminance(p.Mean(Screen(shaded))) / Picture::Luminance(bare.Mean(Screen(shaded)));
        const float sunny =
            Picture::Luminance(p.Mean(Screen(lit))) / Picture::Luminance(bare.Mean(Screen(lit)));
        EXPECT_LT(shadow, 0.7f) << suffix;
        EXPECT_GT(shadow, 0.3f) << suffix << ": the ambient keeps shadows readable";
        EXPECT_NEAR(sunny, 1.f, 0.02f) << suffix << ": ground in the sun stays as it was";
        if (HasFailure()) return;
    }
}

TEST_F(PipelineRenderTest, AFarShadowFadesOutByTheShadowDistance) {
    auto ground = TestScene::WorldMaterial("world/Lit.shader", {0.7f, 0.7f, 0.7f, 1.f});
    scene->Add(scene->Keep(Primitives::Plane(80.f)), ground, glm::mat4(1.f));
    const glm::vec3 boxAt(0, 1, 16);
    Renderer& box = scene->AddBox(TestScene::WorldMaterial("world/Lit.shader"), boxAt, glm::vec3(2.f));
    const LightSource& sun = scene->AddSun({40, 35, 0});
    camera.Rotation = Engine::Math::EulerToQuaternion({28, 0, 0});
    const glm::vec3 shaded = ProbesBy(boxAt, 1.f, sun).Shaded;

    struct Case {
        float MaxDistance;
        bool Shadowed;
    };
    // The shadow lies some 28 units ahead of the camera: inside 40, beyond 15.
    for (const Case c : {Case{40.f, true}, Case{15.f, false}}) {
        suffix = "_" + std::to_string(int(c.MaxDistance));
        asset.SetShadowDistance(c.MaxDistance);
        box.ShadowCasting = ShadowCastingMode::Off;
        const Picture bare = RenderFrame();
        box.ShadowCasting = ShadowCastingMode::On;
        const Picture p = RenderFrame();
        const float ratio =
            Picture::Luminance(p.Mean(Screen(shaded), 1)) / Picture::Luminance(bare.Mean(Screen(shaded), 1));
        if (c.Shadowed)
            EXPECT_LT(ratio, 0.75f) << "max distance " << c.MaxDistance;
        else
            EXPECT_NEAR(ratio, 1.f, 0.02f) << "max distance " << c.MaxDistance;
        if (HasFailure()) return;
    }
}

TEST_F(PipelineRenderTest, WithoutCopiesTheCameraTexturesReadHalfGrey) {
    for (const char* expression :
         {"texture(_CameraColorTexture, screenUv)", "texture(_CameraDepthTexture, screenUv)"}) {
        suffix = expression[17] == 'C' ? "_color" : "_depth";
        scene->Renderers.clear();
        FacingQuad(Probe(expression), 3.f, 6.f);
        pipeline.reset();
        const Picture p = RenderFrame();
        const glm::vec4 c = p.Mean({W / 2, H / 2}, 3);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c[i], 0.5f, 0.01f) << expression << ", channel " << i;
    }
}

TEST_F(PipelineRenderTest, CopiedAttachmentsHoldTheOpaqueWorldForLaterDraws) {
    asset._cameraSettings._copyColorAttachment = true;
    asset._cameraSettings._copyDepthAttachment = true;
    // An opaque red wall, then transparent probes in front of it showing the copies: the left one
    // the colour copy, the right one the depth copy as grey.
    FacingQuad(Probe("_BaseColor", RenderQueue::Geometry, {0.9f, 0.1f, 0.1f, 1.f}), 10.f, 30.f);
    Renderer& left = FacingQuad(Probe("texture(_CameraColorTexture, screenUv) * vec4(1.0, 1.0, 1.0, 0.0) + "
                                      "vec4(0.0, 0.0, 0.0, 1.0)",
                                      RenderQueue::Transparent),
                                3.f, 1.f);
    Renderer& right = FacingQuad(
        Probe("vec4(vec3(texture(_CameraDepthTexture, screenUv).r), 1.0)", RenderQueue::Transparent), 3.f,
        1.f);
    const glm::vec3 side = camera.Rotation * glm::vec3(1, 0, 0);
    left.SetLocalToWorld(glm::translate(glm::mat4(1.f), -side * 0.8f) * left.LocalToWorld());
    right.SetLocalToWorld(glm::translate(glm::mat4(1.f), side * 0.8f) * right.LocalToWorld());
    const glm::vec3 ahead = camera.Position + camera.Forward() * 3.f;
    const Picture p = RenderFrame();

    const glm::vec4 colorCopy = p.Mean(Screen(ahead - side * 0.8f), 2);
    EXPECT_NEAR(colorCopy.r, 0.9f, 0.02f);
    EXPECT_NEAR(colorCopy.g, 0.1f, 0.02f);
    // The wall's depth, not the far plane and not the probes' own.
    const float depth = p.Mean(Screen(ahead + side * 0.8f), 2).r;
    EXPECT_GT(depth, 0.5f);
    EXPECT_LT(depth, 0.995f);
    // Beside the probes the composite shows the wall itself.
    EXPECT_NEAR(p.Mean({W / 2, H / 5}, 2).r, 0.9f, 0.02f);
}

// The look of the game under the shipped pipeline asset: low-poly boxes on a snow field in a warm sun.
// The picture is always saved, so it can be looked at.
TEST_F(PipelineRenderTest, BoxesOnSnowUnderTheShippedPipeline) {
    Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets");
    Engine::Problems problems;
    auto shipped = RavarUvorazavEdedu::Load(RavarUvorazavEdedu::DefaultPath, problems);
    ASSERT_NE(shipped, nullptr) << problems.ToString();
    pipeline = shipped->CreatePipeline();

    auto snow = std::make_shared<Material>(Engine::EngineShaders::Load("world/Snow.shader"), "Snow");
    scene->Add(scene->SnowField(40.f, 40), snow, glm::mat4(1.f));
    const glm::vec4 colors[] = {
        {0.95f, 0.45f, 0.3f, 1}, {0.35f, 0.7f, 0.45f, 1}, {0.95f, 0.8f, 0.3f, 1}, {0.4f, 0.55f, 0.9f, 1}};
    const glm::vec3 boxes[] = {
        {-2.2f, 0.6f, 1.f}, {0.6f, 0.9f, 4.f}, {0.f, 0.4f, -1.5f}, {2.6f, 0.5f, -0.5f}};
    const glm::vec3 sizes[] = {{1.2f, 1.2f, 1.2f}, {1.4f, 1.8f, 1.4f}, {0.8f, 0.8f, 0.8f}, {1.f, 1.f, 2.f}};
    for (int i = 0; i < 4; ++i)
        scene->AddBox(TestScene::WorldMaterial("world/Lit.shader", colors[i]), boxes[i], sizes[i]);
    const LightSource& sun = scene->AddSun({45, 120, 0}, {1.f, 0.93f, 0.8f, 1.f});
    const Picture p = RenderFrame();
    p.Save("BoxesOnSnow");

    // Snow in the sun is bright and white, no more than a touch warm under this warm sun (the grade
    // computed without its table gives red 0.03 over blue); in the tall box's shadow it is darker
    // and bluer.
    const auto [shadedAt, sunlitAt] = ProbesBy(boxes[1], sizes[1].y * 0.5f, sun, -2.5f);
    const glm::vec4 sunlit = p.Mean(Screen(sunlitAt), 2), shaded = p.Mean(Screen(shadedAt), 2);
    EXPECT_GT(Picture::Luminance(sunlit), 0.85f);
    EXPECT_GE(sunlit.b, sunlit.r - 0.05f);
    EXPECT_LT(Picture::Luminance(shaded), 0.8f * Picture::Luminance(sunlit));
    EXPECT_GT(shaded.b, shaded.r + 0.15f);
}

}  // namespace
}  // namespace Tessel::Rendering

#endif
