#include "rendering/passes/ShadowPass.h"

#include <gtest/gtest.h>

#include "engine/gfx/NullDevice.h"
#include "tests/rendering/RenderTestSupport.h"

namespace Tessel::Rendering::Passes {
namespace {

using namespace Engine::Gfx;
using namespace Testing;
using Kind = NullDevice::CallKind;

class ShadowPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        caster = TestScene::WorldMaterial("world/Lit.shader");
        scene.AddBox(caster, {0, 1, 5}, glm::vec3(2.f));
        sun = &scene.AddSun({60, 20, 0});
        camera.Position = {0, 4, -4};
        camera.Rotation = Engine::Math::EulerToQuaternion({30, 0, 0});
        camera.Rect = {0, 0, 200, 100};
        camera.NearClip = 0.1f;
        camera.FarClip = 100.f;
    }
    // Culls, reserves the sun and renders the atlas; returns the reservation.
    glm::vec4 RenderShadows() {
        device.ClearCalls();
        EXPECT_TRUE(context.Cull(camera, settings.MaxDistance, cull));
        const glm::vec4 data = pass.ReserveDirectionalShadows(*sun, 0, settings.Cascades, cull);
        pass.Render(context, cull, settings);
        context.Submit();
        return data;
    }
    // Ends the camera as the pipeline would, so the next reservation starts afresh.
    void Forget() {
        CommandList pipelineCmd;
        pass.Clear(pipelineCmd);
    }
    std::vector<PixelRect> CasterViewports() const {
        // Each cascade sets its tile right before its casters are drawn.
        std::vector<PixelRect> tiles;
        PixelRect current;
        for (const auto& c : device.Calls()) {
            if (c.Kind == Kind::Viewport) current = c.Viewport;
            if (c.Kind == Kind::Draw && (tiles.empty() || !(tiles.back() == current)))
                tiles.push_back(current);
        }
        return tiles;
    }
    static glm::vec4 GlobalVector(const char* name) {
        return Shader::Globals().GetVector(Shader::PropertyToID(name));
    }

    TestScene scene;
    NullDevice device;
    RenderContext context{device};
    CullingResults cull;
    CameraView camera;
    ShadowPass pass;
    ShadowmapSettings settings;
    std::shared_ptr<Material> caster;
    LightSource* sun = nullptr;
};

TEST_F(ShadowPassTest, CascadesSplitTheAtlasIntoTiles) {
    struct Case {
        int Cascades;
        std::vector<PixelRect> Tiles;
    };
    const Case cases[] = {
        {1, {{0, 0, 1024, 1024}}},
        {2, {{0, 0, 512, 512}, {512, 0, 512, 512}}},
        {4, {{0, 0, 512, 512}, {512, 0, 512, 512}, {0, 512, 512, 512}, {512, 512, 512, 512}}},
    };
    for (const Case& c : cases) {
        settings.Cascades = c.Cascades;
        RenderShadows();
        const std::vector<PixelRect> tiles = CasterViewports();
        ASSERT_EQ(tiles.size(), c.Tiles.size()) << c.Cascades << " cascades";
        for (size_t i = 0; i < tiles.size(); ++i)
            EXPECT_EQ(tiles[i], c.Tiles[i]) << c.Cascades << " cascades, tile " << i;
        EXPECT_EQ(Shader::Globals().GetFloat(Shader::PropertyToID("_CascadeCount")), float(c.Cascades));
        // Each tile's matrix lands the middle of its cascade inside that tile of the atlas.
        const float split = c.Cascades == 1 ? 1.f : 2.f;
        for (int t = 0; t < c.Cascades; ++t) {
            const glm::vec3 centre(ShadowPass::CascadeCullingSpheres()[t]);
            const glm::vec4 p = ShadowPass::DirectionalShadowMatrices()[t] * glm::vec4(centre, 1.f);
            const glm::vec2 tile(float(t % int(split)), float(t / int(split)));
            EXPECT_GE(p.x, tile.x / split) << "tile " << t;
            EXPECT_LE(p.x, (tile.x + 1) / split) << "tile " << t;
            EXPECT_GE(p.y, tile.y / split) << "tile " << t;
            EXPECT_LE(p.y, (tile.y + 1) / split) << "tile " << t;
            EXPECT_GT(p.z, 0.f);
            EXPECT_LT(p.z, 1.f);
        }
        Forget();
    }
    const RenderTarget* atlas = RenderTarget::Get(
        Shader::Globals().GetTexture(Shader::PropertyToID("_DirectionalShadowAtlas")).Target);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->Desc().Width, 1024);
    EXPECT_EQ(atlas->Desc().Format, TextureFormat::Depth32F);
    EXPECT_EQ(GlobalVector("_ShadowAtlasSize"), glm::vec4(1024.f, 1.f / 1024.f, 0.f, 0.f));
}

TEST_F(ShadowPassTest, CascadeSpheresShrinkByTheFilterSize) {
    settings.Cascades = 2;
    settings.Filter = ShadowmapSettings::FilterType::PCF5x5;
    RenderShadows();
    glm::mat4 view, projection;
    ShadowSplitData split;
    ASSERT_TRUE(cull.ComputeDirectionalShadowMatricesAndCullingPrimitives(
        0, 1, 2, settings.CascadeRatio(), 512, sun->ShadowNearPlane, view, projection, split));
    const float filter = 2.f * split.CullingSphere.w / 512.f * 3.f;  // three texels for PCF5x5
    const float r = split.CullingSphere.w - filter;
    const glm::vec4 sphere = ShadowPass::CascadeCullingSpheres()[1];
    EXPECT_NEAR(glm::distance(glm::vec3(sphere), glm::vec3(split.CullingSphere)), 0.f, 1e-4f);
    EXPECT_NEAR(sphere.w, r * r, 1e-3f);
    EXPECT_NEAR(ShadowPass::CascadeData()[1].x, 1.f / (r * r), 1e-6f);
    EXPECT_NEAR(ShadowPass::CascadeData()[1].y, filter * 1.4142136f, 1e-5f);
}

TEST_F(ShadowPassTest, FilterAndCascadeBlendSettingsPickOneKeywordEach) {
    using Blend = ShadowmapSettings::CascadeBlendMode;
    struct Case {
        ShadowmapSettings::FilterType Filter;
        const char* Enabled;  // nullptr: none
        Blend CascadeBlend;
        const char* BlendKeyword;  // nullptr: none (hard)
    };
    const Case cases[] = {
        {ShadowmapSettings::FilterType::PCF2x2, nullptr, Blend::Soft, "_CASCADE_BLEND_SOFT"},
        {ShadowmapSettings::FilterType::PCF3x3, "_DIRECTIONAL_PCF3", Blend::Soft, "_CASCADE_BLEND_SOFT"},
        {ShadowmapSettings::FilterType::PCF5x5, "_DIRECTIONAL_PCF5", Blend::Dither, "_CASCADE_BLEND_DITHER"},
        {ShadowmapSettings::FilterType::PCF7x7, "_DIRECTIONAL_PCF7", Blend::Hard, nullptr},
        {ShadowmapSettings::FilterType::PCF2x2, nullptr, Blend::Dither, "_CASCADE_BLEND_DITHER"},
    };
    const auto expectKeywords = [](const Case& c, const char* when) {
        for (std::string_view keyword : ShadowPass::DirectionalFilterKeywords)
            EXPECT_EQ(Shader::IsKeywordEnabled(keyword), c.Enabled && keyword == c.Enabled)
                << keyword << " with filter " << int(c.Filter) << when;
        for (std::string_view keyword : ShadowPass::CascadeBlendKeywords)
            EXPECT_EQ(Shader::IsKeywordEnabled(keyword), c.BlendKeyword && keyword == c.BlendKeyword)
                << keyword << " with blend " << int(c.CascadeBlend) << when;
    };
    for (const Case& c : cases) {
        settings.Filter = c.Filter;
        settings.CascadeBlend = c.CascadeBlend;
        RenderShadows();
        Forget();
        expectKeywords(c, " (rendered)");
        // The start-up warm-up switches the same variant on before any shadow is drawn.
        for (std::string_view keyword : ShadowPass::CascadeBlendKeywords)
            Shader::DisableKeyword(keyword);
        for (std::string_view keyword : ShadowPass::DirectionalFilterKeywords)
            Shader::EnableKeyword(keyword);
        ShadowPass::ApplyKeywords(settings);
        expectKeywords(c, " (applied ahead)");
    }
}

TEST_F(ShadowPassTest, ReservationTellsTheShaderWhatTheLightShadows) {
    sun->ShadowNormalBias = 0.6f;
    sun->ShadowStrength = 0.8f;
    ASSERT_TRUE(context.Cull(camera, settings.MaxDistance, cull));
    EXPECT_EQ(pass.ReserveDirectionalShadows(*sun, 0, 4, cull), glm::vec4(0.8f, 0.f, 0.6f, -1.f));
    EXPECT_EQ(pass.ShadowedDirectionalLightCount(), 1);
    EXPECT_EQ(pass.ShadowedLight(0).SlopeScaleBias, sun->ShadowBias);
    EXPECT_EQ(pass.ShadowedLight(0).NearPlaneOffset, sun->ShadowNearPlane);
    // At most one light: a second reservation gets nothing.
    EXPECT_EQ(pass.ReserveDirectionalShadows(*sun, 0, 4, cull), glm::vec4(0.f, 0.f, 0.f, -1.f));
    Forget();
    EXPECT_EQ(pass.ShadowedDirectionalLightCount(), 0);

    struct Case {
        const char* Name;
        LightShadows Shadows;
        float Strength;
        bool CasterInView;
        glm::vec4 Expected;
    };
    const Case cases[] = {
        {"strength 0", LightShadows::Soft, 0.f, true, {0, 0, 0, -1}},
        {"no shadows", LightShadows::None, 1.f, true, {0, 0, 0, -1}},
        {"nothing in range", LightShadows::Hard, 0.7f, false, {-0.7f, 0, 0, -1}},
    };
    for (const Case& c : cases) {
        sun->Shadows = c.Shadows;
        sun->ShadowStrength = c.Strength;
        scene.Renderers[0]->Enabled = c.CasterInView;
        ASSERT_TRUE(context.Cull(camera, settings.MaxDistance, cull));
        EXPECT_EQ(pass.ReserveDirectionalShadows(*sun, 0, 4, cull), c.Expected) << c.Name;
        EXPECT_EQ(pass.ShadowedDirectionalLightCount(), 0) << c.Name;
    }
}

TEST_F(ShadowPassTest, WithoutAShadowedLightTheShadersGetAOneTexelAtlas) {
    sun->ShadowStrength = 0.f;
    RenderShadows();
    EXPECT_EQ(device.CountOf(Kind::Draw), 0);
    EXPECT_EQ(Shader::Globals().GetFloat(Shader::PropertyToID("_CascadeCount")), 0.f);
    const RenderTarget* atlas = RenderTarget::Get(
        Shader::Globals().GetTexture(Shader::PropertyToID("_DirectionalShadowAtlas")).Target);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->Desc().Width, 1);
    EXPECT_EQ(atlas->Desc().Height, 1);
    EXPECT_TRUE(atlas->Desc().IsDepth());
}

TEST_F(ShadowPassTest, DistanceFadeGlobalFollowsTheSettings) {
    RenderShadows();
    const glm::vec4 fade = GlobalVector("_ShadowDistanceFade");
    EXPECT_FLOAT_EQ(fade.x, 1.f / 30.f);
    EXPECT_FLOAT_EQ(fade.y, 10.f);
    EXPECT_NEAR(fade.z, 1.f / (1.f - 0.99f * 0.99f), 1e-3f);
    EXPECT_EQ(fade.w, 0.f);
}

TEST_F(ShadowPassTest, ClearReleasesTheAtlasOnThePipelineList) {
    RenderShadows();
    CommandList pipelineCmd;
    pass.Clear(pipelineCmd);
    ASSERT_EQ(pipelineCmd.Count(), 1);
    const auto* release = std::get_if<Cmd::ReleaseTemporaryRT>(&pipelineCmd.Commands()[0]);
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->NameId, Shader::PropertyToID("_DirectionalShadowAtlas"));
    EXPECT_EQ(pass.ShadowedDirectionalLightCount(), 0);
}

TEST(ShadowPassAtlasMatrixTest, MapsClipSpaceOntoTheTileInTextureSpace) {
    // A clip-space cube corner to corner: (-1,-1,-1) -> the tile's lower corner at depth 0.
    const glm::mat4 identity(1.f);
    struct Case {
        glm::vec2 Offset;
        float Scale;
        bool Reversed;
        glm::vec4 Low, High;
    };
    const Case cases[] = {
        {{0, 0}, 1.f, false, {0, 0, 0, 1}, {1, 1, 1, 1}},
        {{1, 0}, 0.5f, false, {0.5f, 0, 0, 1}, {1, 0.5f, 1, 1}},
        {{1, 1}, 0.5f, true, {0.5f, 0.5f, 1, 1}, {1, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        const glm::mat4 m = ShadowPass::ConvertToAtlasMatrix(identity, c.Offset, c.Scale, c.Reversed);
        EXPECT_EQ(m * glm::vec4(-1, -1, -1, 1), c.Low);
        EXPECT_EQ(m * glm::vec4(1, 1, 1, 1), c.High);
    }
}

}  // namespace
}  // namespace Tessel::Rendering::Passes
