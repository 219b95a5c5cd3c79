// What the post pass asks of the device, without pixels: the bloom pyramid's levels and sizes, the
// lookup-table bake and its parameters, the values of the globals each draw sees, where the final
// draw lands and that every temporary target is handed back.
#include "rendering/passes/PostProcessPass.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Time.h"
#include "engine/gfx/Device.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "tests/rendering/RenderTestSupport.h"

namespace Tessel::Rendering::Passes {
namespace {

using namespace Engine::Gfx;
using P = PostProcessPass::Pass;
using Bloom = PostProcessSetup::BloomSettings;
using ToneMapping = PostProcessSetup::ToneMappingSettings::Mode;

// A device that draws nothing and keeps, for every draw, the target it went to and a copy of the
// global values at that moment (later commands overwrite the globals, so they must be taken then).
class RecordingDevice final : public Device {
public:
    struct DrawRecord {
        int Pass = -1;
        const Material* Mat = nullptr;
        std::string Target;  // temporary name, "camera" for the backbuffer
        glm::ivec2 TargetSize{0};
        LoadAction ColorLoad = LoadAction::Load;
        PixelRect Viewport;
        PropertySheet Globals;
        int ActiveTemporaries = 0;
        std::vector<std::string> Keywords;  // of the variant drawn
    };

    const DeviceCaps& Caps() const override { return _caps; }
    DeviceCaps& MutableCaps() { return _caps; }
    glm::ivec2 BackbufferSize() const override { return {640, 480}; }
    void SetRenderTarget(const TargetBinding& b) override { _binding = b; }
    void Clear(bool, bool, const glm::vec4&, float) override {}
    void SetViewport(const PixelRect& r) override { _viewport = r; }
    void SetDepthBias(float, float) override {}
    void Draw(const DrawCall& call) override {
        DrawRecord r;
        r.Pass = call.Pass;
        r.Mat = call.SourceMaterial;
        if (_binding.ColorBackbuffer) {
            r.Target = "camera";
            r.TargetSize = BackbufferSize();
        } else if (const RenderTarget* t = RenderTarget::Get(_binding.Color)) {
            r.Target = t->Name();
            r.TargetSize = {t->Desc().Width, t->Desc().Height};
        }
        r.ColorLoad = _binding.ColorLoad;
        r.Viewport = _viewport;
        if (call.Globals) r.Globals = *call.Globals;
        r.ActiveTemporaries = Context ? Context->Temporaries().ActiveCount() : 0;
        if (const Shader* s = Shader::Get(call.Shader))
            r.Keywords = s->VariantKeywords(call.Pass, call.Variant);
        Draws.push_back(std::move(r));
    }
    bool CopyTexture(RenderTargetHandle, RenderTargetHandle) override { return true; }
    bool ReadPixels(RenderTargetHandle, const PixelRect&, std::vector<uint8_t>&) override { return false; }

    std::vector<DrawRecord> Draws;
    const RenderContext* Context = nullptr;  // whose temporaries each draw counts

private:
    DeviceCaps _caps;
    TargetBinding _binding;
    PixelRect _viewport;
};

int Id(const char* name) {
    return Shader::PropertyToID(name);
}

std::string BoundTexture(const PropertySheet& globals, const char* name) {
    const TextureBinding b = globals.GetTexture(Id(name));
    const RenderTarget* t = RenderTarget::Get(b.Target);
    return t ? t->Name() : std::string("-");
}

void ExpectVec4Near(const glm::vec4& actual, const glm::vec4& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance * std::max(1.f, std::abs(expected[i])))
            << "component " << i;
}

class PostProcessPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        setup._uberPostProcessShader = Engine::EngineShaders::Load("post/PostProcess.shader");
        ASSERT_TRUE(setup._uberPostProcessShader);
        device.Context = &context;
        camera.Rect = {0, 0, 1000, 500};
        camera.FieldOfView = 50.f;
    }

    // Runs Render on a 'world' temporary of the screen size, then a probe draw that counts the
    // temporaries still held once the pass is done.
    void RenderPost(glm::ivec2 screen, bool useHdr = true) {
        device.Draws.clear();
        CommandList cmd;
        cmd.GetTemporaryRT(WorldId, screen.x, screen.y, TextureFormat::RGBA16F);
        context.ExecuteCommandList(cmd);
        pass.Render(context, useHdr, camera, &setup, screen, WorldId);
        cmd.Clear();
        cmd.DrawFullScreenTriangle(probe, 0);
        context.ExecuteCommandList(cmd);
        context.Submit();
        ASSERT_FALSE(device.Draws.empty());
        ASSERT_EQ(device.Draws.back().Mat, &probe);
        afterPass = device.Draws.back().ActiveTemporaries;
        device.Draws.pop_back();
    }
    std::vector<int> Passes() const {
        std::vector<int> out;
        for (const auto& d : device.Draws)
            out.push_back(d.Pass);
        return out;
    }
    const int WorldId = Id("_TestWorld");
    Testing::TestScene scene;  // points the engine at the shader folder
    RecordingDevice device;
    RenderContext context{device};
    PostProcessSetup setup;
    PostProcessPass pass{&setup};
    CameraView camera;
    Material probe{Engine::EngineShaders::Load("post/PostProcess.shader"), "Probe"};
    int afterPass = -1;
};

TEST_F(PostProcessPassTest, BloomPyramidLevelsFollowIterationsAndDownscaleLimit) {
    struct Case {
        int MaxIterations, DownscaleLimit;
        float Intensity;
        glm::ivec2 Screen;
        std::vector<glm::ivec2> Levels;  // empty: no bloom at all
        bool Active = true;
    };
    const Case cases[] = {
        // 500 x 250 passes (250 >= 128); 250 x 125 is a level; 125 x 62 fails the height.
        {4, 64, 1.f, {1000, 500}, {{250, 125}}},
        {1, 2, 1.f, {1000, 500}, {{250, 125}}},
        {3, 8, 1.f, {640, 480}, {{160, 120}, {80, 60}, {40, 30}}},
        {16, 8, 1.f, {640, 480}, {{160, 120}, {80, 60}, {40, 30}, {20, 15}}},
        {0, 8, 1.f, {640, 480}, {}},
        {4, 8, 0.f, {640, 480}, {}},
        {4, 64, 1.f, {1000, 250}, {}},       // half height 125 < 2 * 64
        {4, 8, 1.f, {640, 480}, {}, false},  // switched off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.MaxIterations << " iterations, limit " << c.DownscaleLimit
                                        << ", " << c.Screen.x << " x " << c.Screen.y);
        pass.Dispose();  // a fresh pass, so each case bakes its lookup table
        setup._bloom = {.Active = c.Active,
                        .MaxIterations = c.MaxIterations,
                        .DownscaleLimit = c.DownscaleLimit,
                        .Intensity = c.Intensity};
        RenderPost(c.Screen);
        const int n = static_cast<int>(c.Levels.size());
        std::vector<int> expected;
        if (n > 0) {
            // The first level blurs in two passes, each smaller one in a single draw.
            expected.insert(expected.end(),
                            {int(P::BloomPrefilter), int(P::BloomHorizontal), int(P::BloomVertical)});
            expected.insert(expected.end(), static_cast<size_t>(n - 1), int(P::BloomBlur));
            expected.insert(expected.end(), static_cast<size_t>(n - 1), int(P::BloomAdd));
        }
        expected.insert(expected.end(), {int(P::ColorGradingNone),
                                         int(n > 0 ? P::ApplyColorGradingWithBloom : P::ApplyColorGrading)});
        ASSERT_EQ(Passes(), expected);
        if (n == 0) {
            EXPECT_EQ(BoundTexture(device.Draws.back().Globals, "_PostFXSource"), "_TestWorld");
            continue;
        }
        const auto& draws = device.Draws;
        EXPECT_EQ(draws[0].TargetSize, c.Screen / 2);
        EXPECT_EQ(draws[1].TargetSize, c.Levels[0]);
        EXPECT_EQ(draws[2].TargetSize, c.Levels[0]);
        EXPECT_EQ(BoundTexture(draws[2].Globals, "_PostFXSource"), "_BloomPyramid0");
        for (int i = 1; i < n; ++i) {
            // Each level reads the finished one above it.
            EXPECT_EQ(draws[2 + i].TargetSize, c.Levels[i]) << "level " << i;
            EXPECT_EQ(draws[2 + i].Target, "_BloomPyramid" + std::to_string(2 * i + 1)) << "level " << i;
            EXPECT_EQ(BoundTexture(draws[2 + i].Globals, "_PostFXSource"),
                      "_BloomPyramid" + std::to_string(2 * i - 1))
                << "level " << i;
        }
        // Upsampling walks back up the levels, each combine reading the finished texture of its level.
        for (int j = n - 2, d = 2 + n; j >= 0; --j, ++d) {
            EXPECT_EQ(draws[d].TargetSize, c.Levels[j]);
            EXPECT_EQ(BoundTexture(draws[d].Globals, "_PostFXSource2"),
                      "_BloomPyramid" + std::to_string(2 * j + 1));
        }
        // The grade does the last combine onto the camera: the world and the pyramid's top level
        // (with one level, that level's blurred texture).
        const auto& final = draws.back();
        EXPECT_EQ(final.Target, "camera");
        EXPECT_EQ(BoundTexture(final.Globals, "_PostFXSource"), "_TestWorld");
        EXPECT_EQ(BoundTexture(final.Globals, "_PostFXSource2"),
                  n == 1 ? "_BloomPyramid1" : "_BloomPyramid0");
        // Only the world target is still held once the pass is done.
        EXPECT_EQ(afterPass, 1);
    }
}

TEST_F(PostProcessPassTest, BloomModesSetTheirPassesAndIntensities) {
    struct Case {
        Bloom::Mode Mode;
        float Intensity, Scatter;
        P Combine, Apply;
        float CombineIntensity, FinalIntensity;
        bool Bicubic;
    };
    const Case cases[] = {
        {Bloom::Mode::Additive, 2.f, 0.3f, P::BloomAdd, P::ApplyColorGradingWithBloom, 1.f, 2.f, true},
        {Bloom::Mode::Additive, 2.f, 0.3f, P::BloomAdd, P::ApplyColorGradingWithBloom, 1.f, 2.f, false},
        {Bloom::Mode::Scattering, 2.f, 0.3f, P::BloomScatter, P::ApplyColorGradingWithScatteredBloom, 0.3f,
         1.f, true},
        {Bloom::Mode::Scattering, 0.4f, 0.7f, P::BloomScatter, P::ApplyColorGradingWithScatteredBloom, 0.7f,
         0.4f, false},
    };
    for (const Case& c : cases) {
        pass.Dispose();  // a fresh pass, so each case bakes its lookup table
        setup._bloom = {.Active = true,
                        .MaxIterations = 2,
                        .DownscaleLimit = 8,
                        .BicubicUpsampling = c.Bicubic,
                        .Threshold = 0.5f,
                        .ThresholdKnee = 0.5f,
                        .Intensity = c.Intensity,
                        .FadeFireflies = true,
                        .mode = c.Mode,
                        .scatter = c.Scatter};
        RenderPost({640, 480});
        const auto& draws = device.Draws;
        // Prefilter, the first level in two passes, the second in one, combine, bake, apply with the bloom.
        ASSERT_EQ(draws.size(), 7u);
        EXPECT_EQ(draws[0].Pass, int(P::BloomPrefilterFireflies));
        EXPECT_EQ(draws[4].Pass, int(c.Combine));
        EXPECT_FLOAT_EQ(draws[4].Globals.GetFloat(Id("_BloomIntensity")), c.CombineIntensity);
        EXPECT_EQ(draws[6].Pass, int(c.Apply));
        EXPECT_FLOAT_EQ(draws[6].Globals.GetFloat(Id("_BloomIntensity")), c.FinalIntensity);
        // The combine and the grade upsample through their bicubic variant, or the plain one.
        const std::vector<std::string> variant =
            c.Bicubic ? std::vector<std::string>{std::string(PostProcessPass::BloomBicubicKeyword)}
                      : std::vector<std::string>{};
        EXPECT_EQ(draws[4].Keywords, variant);
        EXPECT_EQ(draws[6].Keywords, variant);
        // Threshold 0.5 in gamma space is 0.214 in linear.
        const float t = 0.21404114f, k = 0.5f;
        ExpectVec4Near(draws[0].Globals.GetVector(Id("_BloomThreshold")),
                       {t, t * k - t, 2.f * t * k, 0.25f / (t * k + 0.00001f)}, 1e-4f);
    }
}

TEST_F(PostProcessPassTest, LookupTableBakeUsesItsSizeAndToneMappingPass) {
    struct Case {
        PostProcessSetup::LutSize Size;
        ToneMapping Mode;
        bool Hdr;
        P Bake;
        float HdrTable;
    };
    const Case cases[] = {
        {PostProcessSetup::LutSize::_32, ToneMapping::None, true, P::ColorGradingNone, 0.f},
        {PostProcessSetup::LutSize::_32, ToneMapping::ACES, true, P::ColorGradingACES, 1.f},
        {PostProcessSetup::LutSize::_16, ToneMapping::Neutral, true, P::ColorGradingNeutral, 1.f},
        {PostProcessSetup::LutSize::_64, ToneMapping::Reinhard, false, P::ColorGradingReinhard, 0.f},
    };
    for (const Case& c : cases) {
        setup._lutSize = c.Size;
        setup._toneMapping.mode = c.Mode;
        RenderPost({320, 200}, c.Hdr);
        ASSERT_EQ(Passes(), (std::vector<int>{int(c.Bake), int(P::ApplyColorGrading)}));
        const float n = float(static_cast<int>(c.Size));
        const auto& bake = device.Draws[0];
        EXPECT_EQ(bake.Target, "_ColorGradingLUT");
        EXPECT_EQ(bake.TargetSize, glm::ivec2(int(n * n), int(n)));
        ExpectVec4Near(bake.Globals.GetVector(Id("_ColorGradingLUTParameters")),
                       {n, 0.5f / (n * n), 0.5f / n, n / (n - 1.f)});
        EXPECT_EQ(bake.Globals.GetFloat(Id("_ColorGradingLUTHdr")), c.HdrTable);
        const auto& apply = device.Draws[1];
        ExpectVec4Near(apply.Globals.GetVector(Id("_ColorGradingLUTParameters")),
                       {1.f / (n * n), 1.f / n, n - 1.f, 0.f});
        EXPECT_EQ(BoundTexture(apply.Globals, "_ColorGradingLUT"), "_ColorGradingLUT");
    }
}

TEST_F(PostProcessPassTest, LookupTableIsKeptUntilWhatItIsBakedFromChanges) {
    const std::vector<int> bakeAndApply{int(P::ColorGradingNeutral), int(P::ApplyColorGrading)};
    const std::vector<int> applyOnly{int(P::ApplyColorGrading)};
    setup._toneMapping.mode = ToneMapping::Neutral;
    RenderPost({320, 200});
    ASSERT_EQ(Passes(), bakeAndApply);
    const TextureBinding baked = device.Draws[1].Globals.GetTexture(Id("_ColorGradingLUT"));
    RenderPost({320, 200});
    ASSERT_EQ(Passes(), applyOnly);
    // The kept table is what the grade reads, with the apply's own parameters.
    EXPECT_EQ(device.Draws[0].Globals.GetTexture(Id("_ColorGradingLUT")).Target, baked.Target);
    EXPECT_EQ(device.Draws[0].Globals.GetFloat(Id("_ColorGradingLUTHdr")), 1.f);
    ExpectVec4Near(device.Draws[0].Globals.GetVector(Id("_ColorGradingLUTParameters")),
                   {1.f / 1024.f, 1.f / 32.f, 31.f, 0.f});

    // Each input of the bake, changed alone, bakes the table again, once.
    const std::function<void()> changes[] = {
        [&] { setup._colorAdjustments.Saturation = -40.f; },
        [&] { setup._whiteBalance.Temperature = 30.f; },
        [&] {
            setup._splitToning.Highlights = {0.7f, 0.5f, 0.3f, 1.f};
        },
        [&] {
            setup._channelMixer.Red = {0.5f, 0.5f, 0.f};
        },
        [&] { setup._shadowsMidtonesHighlights.HighlightsStart = 0.7f; },
        [&] { setup._toneMapping.mode = ToneMapping::ACES; },
        [&] { setup._lutSize = PostProcessSetup::LutSize::_16; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(testing::Message() << "change " << i);
        changes[i]();
        RenderPost({320, 200});
        ASSERT_EQ(Passes().size(), 2u);
        EXPECT_EQ(device.Draws[0].Target, "_ColorGradingLUT");
        RenderPost({320, 200});
        EXPECT_EQ(Passes(), applyOnly);
    }
    EXPECT_EQ(device.Draws[0].Globals.GetVector(Id("_ColorGradingLUTParameters")).z, 15.f);

    // Grading a low-range picture reads the table in another encoding: baked again.
    RenderPost({320, 200}, false);
    ASSERT_EQ(Passes().size(), 2u);
    EXPECT_EQ(device.Draws[0].Globals.GetFloat(Id("_ColorGradingLUTHdr")), 0.f);
    // A device whose targets lost what they held (or whose draws were only recorded): baked again.
    RenderPost({320, 200}, false);
    ASSERT_EQ(Passes(), applyOnly);
    device.ForgetContents();
    RenderPost({320, 200}, false);
    EXPECT_EQ(Passes().size(), 2u);
    // And a pass disposed of (the pipeline rebuilt) starts with no table.
    pass.Dispose();
    RenderPost({320, 200}, false);
    EXPECT_EQ(Passes().size(), 2u);
}

TEST_F(PostProcessPassTest, FinalDrawCompositesOntoTheCameraRectangle) {
    camera.Rect = {16, 24, 300, 200};
    RenderPost({300, 200});
    const auto& apply = device.Draws.back();
    EXPECT_EQ(apply.Pass, int(P::ApplyColorGrading));
    EXPECT_EQ(apply.Target, "camera");
    EXPECT_EQ(apply.ColorLoad, LoadAction::DontCare);
    EXPECT_EQ(apply.Viewport, camera.Rect);
    EXPECT_EQ(apply.Globals.GetFloat(Id("_FinalSrcBlend")), 1.f);
    EXPECT_EQ(apply.Globals.GetFloat(Id("_FinalDstBlend")), 0.f);
    EXPECT_EQ(afterPass, 1);
}

TEST_F(PostProcessPassTest, GradingGlobalsCarryTheSettings) {
    setup._colorAdjustments = {.PostExposure = 1.f,
                               .Contrast = 20.f,
                               .ColorFilter = {0.5f, 1.f, 1.f, 1.f},
                               .HueShift = 90.f,
                               .Saturation = -100.f};
    setup._splitToning = {
        .Shadows = {0.2f, 0.3f, 0.4f, 1.f}, .Highlights = {0.6f, 0.5f, 0.4f, 1.f}, .Balance = 50.f};
    setup._channelMixer = {.Red = {0.f, 0.f, 1.f}, .Green = {0.f, 1.f, 0.f}, .Blue = {1.f, 0.f, 0.f}};
    setup._shadowsMidtonesHighlights.Shadows = {0.5f, 0.5f, 0.5f, 1.f};
    RenderPost({320, 200});
    const PropertySheet& g = device.Draws[0].Globals;
    ExpectVec4Near(g.GetVector(Id("_ColorAdjustments")), {2.f, 1.2f, 0.25f, 0.f}, 1e-6f);
    // Colours the shader multiplies by go in linear; split-toning colours stay as authored.
    ExpectVec4Near(g.GetVector(Id("_ColorFilter")), {0.21404114f, 1.f, 1.f, 1.f}, 1e-5f);
    ExpectVec4Near(g.GetVector(Id("_SMHShadows")), {0.21404114f, 0.21404114f, 0.21404114f, 1.f}, 1e-5f);
    ExpectVec4Near(g.GetVector(Id("_SplitToningShadows")), {0.2f, 0.3f, 0.4f, 0.5f});
    ExpectVec4Near(g.GetVector(Id("_SplitToningHighlights")), {0.6f, 0.5f, 0.4f, 1.f});
    ExpectVec4Near(g.GetVector(Id("_ChannelMixerRed")), {0.f, 0.f, 1.f, 0.f});
    ExpectVec4Near(g.GetVector(Id("_SMHRange")), {0.f, 0.3f, 0.55f, 1.f});
    // No temperature or tint: the white balance multipliers are exactly neutral.
    ExpectVec4Near(g.GetVector(Id("_WhiteBalance")), {1.f, 1.f, 1.f, 0.f}, 1e-5f);

    setup._whiteBalance = {.Temperature = 50.f, .Tint = 0.f};
    RenderPost({320, 200});
    const glm::vec4 warm = device.Draws[0].Globals.GetVector(Id("_WhiteBalance"));
    // Warmer: long-wave cones gain against short-wave ones.
    EXPECT_GT(warm.x, warm.z);
}

TEST_F(PostProcessPassTest, OpaqueEffectsDrawOcclusionThenFogWithTheirGlobals) {
    auto ssao = std::make_shared<Material>(Engine::EngineShaders::Load("post/SSAO.shader"), "SSAO");
    auto fog = std::make_shared<Material>(Engine::EngineShaders::Load("post/GlobalFog.shader"), "Fog");
    setup._ssaoSettings = {
        .Enabled = true, .Intensity = 1.5f, .Area = 0.2f, .Falloff = 2.f, .Radius = 0.5f, .Material = ssao};
    setup._environmentMap.EnableFog = true;
    setup._environmentMap.FogDistance = 40.f;
    setup._environmentMap.FogColor = {0.7f, 0.8f, 0.9f, 0.25f};
    setup._environmentMap.GlobalFog = fog;
    camera.FieldOfView = 60.f;
    for (int i = 0; i < 11; ++i)
        Engine::Time::Advance(1.f / 60.f);

    // Occlusion goes into a half-size target; the fog's draw multiplies it onto the world, or
    // without fog the occlusion's second pass does. Either lands on the world target again.
    struct Draw {
        const Material* Mat;
        int Pass;
        std::string Target;
    };
    struct Case {
        bool Ssao, Fog;
        std::vector<Draw> Drawn;
        float OcclusionInFog;
    };
    const int worldColor = Id("_TestWorldColor"), worldDepth = Id("_TestWorldDepth");
    pass.SetWorldTargets(worldColor, worldDepth);
    const Case cases[] = {
        {true, true, {{ssao.get(), 0, "_SSAOTexture"}, {fog.get(), 0, "_TestWorldColor"}}, 1.f},
        {false, true, {{fog.get(), 0, "_TestWorldColor"}}, 0.f},
        {true, false, {{ssao.get(), 0, "_SSAOTexture"}, {ssao.get(), 1, "_TestWorldColor"}}, -1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "occlusion " << c.Ssao << ", fog " << c.Fog);
        setup._ssaoSettings.Enabled = c.Ssao;
        setup._environmentMap.EnableFog = c.Fog;
        device.Draws.clear();
        CommandList world;
        world.GetTemporaryRT(worldColor, 1000, 500, TextureFormat::RGBA16F);
        world.GetTemporaryRT(worldDepth, 1000, 500, TextureFormat::Depth32F);
        world.SetRenderTarget(worldColor, LoadAction::DontCare, StoreAction::Store, worldDepth,
                              LoadAction::DontCare, StoreAction::Store);
        context.ExecuteCommandList(world);
        pass.RenderOpaquePostProcess(context, camera, &setup, {1000, 500});
        context.Submit();
        ASSERT_EQ(device.Draws.size(), c.Drawn.size());
        for (size_t i = 0; i < c.Drawn.size(); ++i) {
            EXPECT_EQ(device.Draws[i].Mat, c.Drawn[i].Mat) << "draw " << i;
            EXPECT_EQ(device.Draws[i].Pass, c.Drawn[i].Pass) << "draw " << i;
            EXPECT_EQ(device.Draws[i].Target, c.Drawn[i].Target) << "draw " << i;
        }
        if (c.Ssao) {
            EXPECT_EQ(device.Draws[0].TargetSize, glm::ivec2(500, 250));
            EXPECT_EQ(BoundTexture(device.Draws[1].Globals, "_SSAOTexture"), "_SSAOTexture");
        }
        if (c.Fog) {
            EXPECT_FLOAT_EQ(device.Draws.back().Globals.GetFloat(Id("_SSAOInFog")), c.OcclusionInFog);
        }
    }
    pass.SetWorldTargets(Id("_CameraColorAttachment"), Id("_CameraDepthAttachment"));
    setup._ssaoSettings.Enabled = true;
    setup._environmentMap.EnableFog = true;
    device.Draws.clear();
    pass.RenderOpaquePostProcess(context, camera, &setup, {1000, 500});
    context.Submit();
    ASSERT_EQ(device.Draws.size(), 2u);
    const PropertySheet& g = device.Draws[0].Globals;
    const float t = std::tan(glm::radians(30.f)), aspect = 2.f;
    ExpectVec4Near(g.GetVector(Id("AOUVToView")), {2.f * aspect * t, 2.f * t, -aspect * t, -t});
    EXPECT_FLOAT_EQ(g.GetFloat(Id("SSAOIntensity")), 1.5f);
    EXPECT_FLOAT_EQ(g.GetFloat(Id("SSAOArea")), 0.2f);
    EXPECT_FLOAT_EQ(g.GetFloat(Id("SSAOFalloff")), 2.f);
    EXPECT_FLOAT_EQ(g.GetFloat(Id("SSAORadius")), 0.5f);
    EXPECT_FLOAT_EQ(g.GetFloat(Id("SSAOProjectionScale")), float(Engine::Time::FrameCount() % 8));
    EXPECT_EQ(device.Draws[0].Pass, 0);
    // The fog distance takes the place of the colour's alpha.
    ExpectVec4Near(device.Draws[1].Globals.GetVector(Id("_GlobalFogColor")), {0.7f, 0.8f, 0.9f, 40.f});

    // Without a setup, or without the materials, nothing is drawn.
    device.Draws.clear();
    pass.RenderOpaquePostProcess(context, camera, nullptr, {1000, 500});
    setup._ssaoSettings.Material = nullptr;
    setup._environmentMap.GlobalFog = nullptr;
    pass.RenderOpaquePostProcess(context, camera, &setup, {1000, 500});
    context.Submit();
    EXPECT_TRUE(device.Draws.empty());
}

TEST_F(PostProcessPassTest, WithoutAnUberShaderTargetsAreStillBalancedButNothingIsDrawn) {
    setup._uberPostProcessShader = {};
    setup._bloom = {.Active = true, .MaxIterations = 3, .DownscaleLimit = 8, .Intensity = 1.f};
    RenderPost({640, 480});
    EXPECT_TRUE(device.Draws.empty());
    EXPECT_EQ(afterPass, 1);
}

}  // namespace
}  // namespace Tessel::Rendering::Passes
