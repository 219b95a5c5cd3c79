// The post pass on the GL device, offscreen on llvmpipe: grading keeps a neutral picture as it is and
// each control moves colour its own way, tone mappers compress highlights differently, bloom spreads
// a bright texel (also on a device without float targets), occlusion darkens a concave corner and fog
// closes in with distance. Checks are statistics of picture regions; pictures are saved as PNGs on
// failure (all of them with PELLOW_SAVE_RENDERS=1).
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetRoot.h"
#include "engine/gfx/GlDevice.h"
#include "engine/gfx/Texture.h"
#include "rendering/RavarUvorazavEdedu.h"
#include "rendering/VizurEzarozed.h"
#include "rendering/passes/PostProcessPass.h"
#include "tests/rendering/RenderTestSupport.h"

#if PELLOW_HAS_GL

namespace Tessel::Rendering::Passes {
namespace {

using namespace Engine::Gfx;
using namespace Testing;
using Mode = PostProcessSetup::ToneMappingSettings::Mode;

// Paints _FillColor into the pixel rectangle _FillRect (x0, y0, x1, y1) of the bound target.
constexpr const char* FillSource = R"(
#pass Fill
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#fragment
uniform vec4 _FillColor;
uniform vec4 _FillRect;
out vec4 fragColor;
void main() {
    vec2 f = gl_FragCoord.xy;
    if (f.x < _FillRect.x || f.y < _FillRect.y || f.x >= _FillRect.z || f.y >= _FillRect.w) discard;
    fragColor = _FillColor;
}
)";

// An unlit world surface of one colour, so occlusion and fog are all that change it.
constexpr const char* FlatSource = R"(
#pass Forward
Tags { "LightMode"="RivuzOriro" }
Cull Off
#vertex
in vec3 a_Position;
void main() { gl_Position = _MatrixVP * (OBJECT_TO_WORLD * vec4(a_Position, 1.0)); }
#fragment
uniform vec4 _BaseColor;
out vec4 fragColor;
void main() { fragColor = _BaseColor; }
)";

// Rect is half-open, as the fill shader discards pixels at or past z and w: {4, 40, 20, 80} covers
// columns 4 to 19 and rows 40 to 79.
struct Patch {
    glm::ivec4 Rect;  // x0, y0, x1, y1
    glm::vec4 Color;
    // Integer division keeps the result inside the rectangle: {78, 58, 82, 62} gives (80, 60).
    glm::ivec2 Centre() const { return {(Rect.x + Rect.z) / 2, (Rect.y + Rect.w) / 2}; }
};

// The GL context is shared by the whole suite, while device, render context, scene and setup are
// rebuilt per test, so a changed setting or a device override does not reach the next one. A test
// either calls Post, which runs the pass alone on painted patches, or Frame, which renders the
// scene through a pipeline. Both end in Read, and the checks work on the pictures it keeps.
class PostProcessRenderTest : public ::testing::Test {
protected:
    static constexpr int W = 160, H = 120;

    // A null s_gl is not a failure here: SetUp sees it and skips each test with the text in
    // s_error.
    static void SetUpTestSuite() { s_gl = OffscreenGl::Create(W, H, s_error); }
    static void TearDownTestSuite() { s_gl.reset(); }

    // GTEST_SKIP returns from this function, so nothing below it runs without a context. The
    // context has to be current before GlDevice is constructed, and the device has to exist before
    // the shaders, which are made on it.
    void SetUp() override {
        if (!s_gl) GTEST_SKIP() << "No offscreen GL context: " << s_error;
        s_gl->MakeCurrent();
        device = std::make_unique<GlDevice>(glm::ivec2(W, H));
        context = std::make_unique<RenderContext>(*device);
        scene = std::make_unique<TestScene>();
        setup = std::make_shared<PostProcessSetup>();
        setup->_uberPostProcessShader = Engine::EngineShaders::Load("post/PostProcess.shader");
        fill = Shader::FromSource(FillSource, "Fill.shader");
        flat = Shader::FromSource(FlatSource, "Flat.shader");
        camera.Rect = {0, 0, W, H};
        camera.NearClip = 0.3f;
        camera.FarClip = 200.f;
        camera.FieldOfView = 50.f;
    }
    // GoogleTest calls this after a skipped SetUp too, hence the early return: without a context
    // there is nothing to release. Pictures are saved first, while the result of the test is known
    // and before anything is torn down.
    void TearDown() override {
        if (!s_gl) return;
        if (HasFailure() || std::getenv("PELLOW_SAVE_RENDERS"))
            for (const auto& [name, picture] : pictures)
                picture.Save("Post" +
                             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                             name);
        // Users go before what they use: the pipeline and the scene first, then the fill materials
        // before their shader, the output target before the context, and the device last, since
        // the handles destroyed above it belong to it.
        pipeline.reset();
        scene.reset();
        fills.clear();
        Shader::Destroy(fill);
        Shader::Destroy(flat);
        if (output) RenderTarget::Destroy(output);
        context.reset();
        device.reset();
    }

    // Reads the whole camera rectangle, which UseOutput keeps equal to the size of the output. The
    // returned reference points into the deque and stays good until the fixture dies, so a test
    // can hold one picture while rendering the next.
    const Picture& Read(const std::string& name) {
        Picture p{camera.Rect.Width, camera.Rect.Height, {}};
        EXPECT_TRUE(device->ReadPixels(output, {0, 0, p.Width, p.Height}, p.Rgba));
        pictures.emplace_back(name, std::move(p));
        return pictures.back().second;
    }
    // Replaces the output target and points the camera at it. The previous target is destroyed
    // here, so its pixels must have been read already. Screen depends on the rectangle set here,
    // so tests that use another size than W by H call this before they project their probes.
    void UseOutput(int width, int height) {
        if (output) RenderTarget::Destroy(output);
        output = RenderTarget::Create({.Width = width, .Height = height}, "Output");
        camera.Rect = {0, 0, width, height};
        camera.TargetTexture = output;
    }

    // Fills a world buffer with `background` and the patches, runs the pass on it and reads the
    // composite back.
    const Picture& Post(const std::string& name, glm::vec4 background, std::span<const Patch> patches,
                        bool useHdr = true) {
        UseOutput(W, H);
        const int world = Shader::PropertyToID("_TestWorld");
        context->SetupCameraProperties(camera);
        CommandList cmd;
        // The format decides what the pass receives: the HDR one keeps patch values above 1 where
        // the device has float targets, an 8-bit one clips them to 1 before the pass sees them.
        cmd.GetTemporaryRT(world, W, H, useHdr ? context->DefaultHdrFormat() : context->DefaultFormat());
        // DontCare is enough because the clear right after covers the whole target, so old
        // contents cannot show through.
        cmd.SetRenderTarget(world, LoadAction::DontCare, StoreAction::Store);
        cmd.ClearRenderTarget(false, true, background);
        for (const Patch& p : patches) {
            // The draws are recorded here and run after the loop. Each patch therefore gets its
            // own material, kept in the fixture until TearDown, instead of one material whose
            // colour and rectangle change between recordings.
            fills.push_back(std::make_unique<Material>(fill, "Fill"));
            fills.back()->SetVector("_FillColor", p.Color);
            fills.back()->SetVector("_FillRect", glm::vec4(p.Rect));
            cmd.DrawFullScreenTriangle(*fills.back(), 0);
        }
        // The patches must be in the world buffer before the pass reads it, and the pass must be
        // submitted before Read fetches the output.
        context->ExecuteCommandList(cmd);
        pass.Render(*context, useHdr, camera, setup.get(), {W, H}, world);
        context->Submit();
        return Read(name);
    }

    // The whole pipeline with this setup: the world copies its depth for occlusion and fog.
    const Picture& Frame(const std::string& name, int width, int height) {
        // The pipeline is built on the first call and reused after that. The asset shares the
        // setup object, so a test can change a field of it between two calls and see the
        // difference in the second picture; pointing the fixture at another setup object would not
        // reach a pipeline already built. A test that assigns the pipeline itself skips this block
        // and its settings.
        UseOutput(width, height);
        if (!pipeline) {
            asset._cameraSettings._useHdr = true;
            asset._cameraSettings._copyDepthAttachment = true;
            asset._defaultBlit = Engine::EngineShaders::Load("world/Blit.shader");
            asset._postProcessing = setup;
            pipeline = asset.CreatePipeline();
        }
        pipeline->Render(*context, std::span(&camera, 1));
        return Read(name);
    }
    std::shared_ptr<Material> Flat(glm::vec4 color) {
        auto m = std::make_shared<Material>(flat, "Flat");
        m->SetColor("_BaseColor", color);
        return m;
    }
    // Projects a world point to the pixel that holds it, dropping the fraction. It uses the camera
    // as it stands, so position, rotation and rectangle must be final before the call, or the
    // probe lands somewhere else than in the rendered picture.
    glm::ivec2 Screen(glm::vec3 world) const {
        const glm::vec3 s =
            Engine::Math::WorldToScreenPoint(world, camera.ViewMatrix(), camera.ProjectionMatrix(),
                                             glm::vec4(0, 0, camera.Rect.Width, camera.Rect.Height));
        return {int(s.x), int(s.y)};
    }
    // Replaces the whole bloom block, so nothing from an earlier call is left over; a test that
    // wants another threshold or intensity sets it afterwards. With a threshold of 1, the 0.1
    // backgrounds stay well under it and the patches of 8 far above.
    void SetBloom(PostProcessSetup::BloomSettings::Mode mode, bool bicubic, bool fireflies) {
        setup->_bloom = {.Active = true,
                         .MaxIterations = 5,
                         .DownscaleLimit = 2,
                         .BicubicUpsampling = bicubic,
                         .Threshold = 1.f,
                         .ThresholdKnee = 0.5f,
                         .Intensity = 1.f,
                         .FadeFireflies = fireflies,
                         .mode = mode,
                         .scatter = 0.7f};
    }
    // Mean luminance of four points `r` pixels from `c` along the axes.
    static float Ring(const Picture& p, glm::ivec2 c, int r) {
        // Four points rather than one even out a glow that is not quite symmetric around the
        // centre. The caller must pick r so that all four stay inside the picture.
        float sum = 0.f;
        for (const glm::ivec2 d : {glm::ivec2(r, 0), glm::ivec2(-r, 0), glm::ivec2(0, r), glm::ivec2(0, -r)})
            sum += Picture::Luminance(p.Mean(c + d, 1));
        return sum * 0.25f;
    }

    static inline std::unique_ptr<OffscreenGl> s_gl;
    static inline std::string s_error;
    std::unique_ptr<GlDevice> device;
    std::unique_ptr<RenderContext> context;
    std::unique_ptr<TestScene> scene;
    std::shared_ptr<PostProcessSetup> setup;
    PostProcessPass pass{nullptr};
    RavarUvorazavEdedu asset;
    std::unique_ptr<VizurEzarozed> pipeline;
    ShaderHandle fill, flat;
    RenderTargetHandle output;
    CameraView camera;
    // Keeps the materials of recorded fills alive past the command list, and is emptied before the
    // fill shader is destroyed.
    std::vector<std::unique_ptr<Material>> fills;
    std::deque<std::pair<std::string, Picture>> pictures;  // references stay valid as it grows
};

// Colour patches across the screen, away from its edges.
std::vector<Patch> Patches(std::initializer_list<glm::vec4> colors) {
    // Patches are 16 pixels wide with 4 between them: the first covers columns 4 to 19, the second
    // 24 to 39, with centres at (12, 60) and (32, 60). Eight is the most that a width of 160
    // holds, the last one ending at column 159.
    std::vector<Patch> out;
    int x = 4;
    for (const glm::vec4& c : colors) {
        out.push_back({{x, 40, x + 16, 80}, c});
        x += 20;
    }
    return out;
}

TEST_F(PostProcessRenderTest, NeutralGradeKeepsThePicture) {
    const std::vector<Patch> patches = Patches({{0.05f, 0.05f, 0.05f, 1},
                                                {0.2f, 0.5f, 0.8f, 1},
                                                {0.9f, 0.3f, 0.1f, 1},
                                                {0.5f, 0.5f, 0.5f, 1},
                                                {1.f, 1.f, 1.f, 1},
                                                {0.7f, 0.85f, 0.95f, 1}});
    // Every table size runs with both buffer formats, as an error in the lookup may show in one
    // combination alone. The setup is left at its defaults apart from the size.
    for (const auto size :
         {PostProcessSetup::LutSize::_16, PostProcessSetup::LutSize::_32, PostProcessSetup::LutSize::_64})
        for (const bool hdr : {true, false}) {
            setup->_lutSize = size;
            const std::string name = "Lut" + std::to_string(int(size)) + (hdr ? "Hdr" : "Ldr");
            const Picture& p = Post(name, {0.25f, 0.25f, 0.25f, 1}, patches, hdr);
            for (const Patch& patch : patches) {
                // The tolerance of 0.02 is about 5 steps of 255, which leaves room for
                // interpolation in the table and for 8-bit rounding but not for a visible shift.
                // The white patch probes the upper end of the range.
                const glm::vec4 out = p.Mean(patch.Centre(), 1);
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(out[i], patch.Color[i], 0.02f)
                        << name << " patch " << patch.Rect.x << " channel " << i;
            }
            // A point at row 10, well under the patches that start at row 40, shows that the
            // background is kept as well.
            EXPECT_NEAR(p.Mean({W / 2, 10}, 2).r, 0.25f, 0.02f) << name;
        }
}

TEST_F(PostProcessRenderTest, EachGradingControlMovesColourItsOwnWay) {
    // One row of the table: Set changes a single control, A and B are the two input patches, and
    // Holds judges their output colours together. Two inputs let a row check that a control acts
    // on one colour and spares the other, or moves them in opposite directions.
    struct Case {
        const char* Name;
        std::function<void(PostProcessSetup&)> Set;
        glm::vec4 A, B;
        std::function<bool(glm::vec4 outA, glm::vec4 outB)> Holds;
    };
    const glm::vec4 grey(0.6f, 0.6f, 0.6f, 1.f), dark(0.15f, 0.15f, 0.15f, 1.f),
        bright(0.85f, 0.85f, 0.85f, 1.f), orange(0.9f, 0.4f, 0.1f, 1.f), red(0.8f, 0.2f, 0.2f, 1.f);
    // The limits state a direction and a least amount, not exact results. Contrast, for instance,
    // has to push 0.15 below 0.12 and 0.85 above 0.88, away from each other.
    const Case cases[] = {
        {"SaturationMinus100", [](auto& s) { s._colorAdjustments.Saturation = -100.f; }, orange, red,
         [](glm::vec4 a, glm::vec4 b) {
             // Without saturation the channels must meet. The red patch has equal green and blue
             // to begin with, so comparing its red with its blue is enough.
             return std::abs(a.r - a.g) < 0.02f && std::abs(a.g - a.b) < 0.02f && std::abs(b.r - b.b) < 0.02f;
         }},
        {"PostExposure", [](auto& s) { s._colorAdjustments.PostExposure = 1.f; }, dark, grey,
         [](glm::vec4 a, glm::vec4 b) { return a.r > 0.19f && b.r > 0.75f; }},
        {"Contrast", [](auto& s) { s._colorAdjustments.Contrast = 60.f; }, dark, bright,
         [](glm::vec4 a, glm::vec4 b) { return a.r < 0.12f && b.r > 0.88f; }},
        {"ColorFilter",
         [](auto& s) {
             // Green and blue are filtered alike, so one patch is checked against green and the
             // other against blue.
             s._colorAdjustments.ColorFilter = {1.f, 0.5f, 0.5f, 1.f};
         },
         grey, bright, [](glm::vec4 a, glm::vec4 b) { return a.r > a.g + 0.15f && b.r > b.b + 0.15f; }},
        {"HueShift", [](auto& s) { s._colorAdjustments.HueShift = 180.f; }, red, grey,
         [](glm::vec4 a, glm::vec4 b) {
             // Half a turn of hue takes red to cyan, with green and blue both well above red. Grey
             // has no hue to turn and must stay at 0.6.
             return a.g > a.r + 0.3f && a.b > a.r + 0.3f && std::abs(b.r - 0.6f) < 0.02f;
         }},
        {"WarmWhiteBalance", [](auto& s) { s._whiteBalance.Temperature = 60.f; }, grey, bright,
         [](glm::vec4 a, glm::vec4 b) { return a.r > a.b + 0.05f && b.r > b.b + 0.05f; }},
        {"SplitToning",
         [](auto& s) {
             // The tints oppose each other, so the dark patch has to lean blue and the bright one
             // red; one tint laid over the whole range would fail on one of them.
             s._splitToning.Shadows = {0.2f, 0.3f, 0.9f, 1.f};
             s._splitToning.Highlights = {0.9f, 0.6f, 0.2f, 1.f};
         },
         dark, bright, [](glm::vec4 a, glm::vec4 b) { return a.b > a.r + 0.03f && b.r > b.b + 0.03f; }},
        {"ChannelMixer",
         [](auto& s) {
             // Red is taken from the blue input and blue from the red one, so orange (0.9, 0.4,
             // 0.1) should come out near (0.1, 0.4, 0.9). The second patch is not judged.
             s._channelMixer.Red = {0.f, 0.f, 1.f};
             s._channelMixer.Blue = {1.f, 0.f, 0.f};
         },
         orange, red, [](glm::vec4 a, glm::vec4) { return a.b > 0.85f && a.r < 0.15f; }},
        {"ShadowsMidtonesHighlights",
         [](auto& s) {
             // Less green and blue in the shadows must redden the dark patch, while the bright
             // one, outside the shadow range, stays neutral.
             s._shadowsMidtonesHighlights.Shadows = {1.f, 0.5f, 0.5f, 1.f};
         },
         dark, bright,
         [](glm::vec4 a, glm::vec4 b) { return a.r > a.g + 0.03f && std::abs(b.r - b.g) < 0.02f; }},
    };
    for (const Case& c : cases) {
        // A fresh setup per row keeps the controls from adding up. It comes without a shader, so
        // that has to be loaded again before the pass can use it.
        setup = std::make_shared<PostProcessSetup>();
        setup->_uberPostProcessShader = Engine::EngineShaders::Load("post/PostProcess.shader");
        c.Set(*setup);
        const std::vector<Patch> patches = Patches({c.A, c.B});
        const Picture& p = Post(c.Name, {0.f, 0.f, 0.f, 1.f}, patches);
        const glm::vec4 a = p.Mean(patches[0].Centre(), 1), b = p.Mean(patches[1].Centre(), 1);
        EXPECT_TRUE(c.Holds(a, b)) << c.Name << ": A -> (" << a.r << ", " << a.g << ", " << a.b << "), B -> ("
                                   << b.r << ", " << b.g << ", " << b.b << ")";
    }
}

TEST_F(PostProcessRenderTest, ToneMappingModesCompressHighlightsDifferently) {
    // Display-referred greys: a midtone, and two highlights past white that HDR keeps apart.
    const std::vector<Patch> patches =
        Patches({{0.5f, 0.5f, 0.5f, 1}, {1.2f, 1.2f, 1.2f, 1}, {2.5f, 2.5f, 2.5f, 1}});
    // Indexed by mode in loop order, then by patch, for the pairwise comparison at the end.
    std::vector<std::vector<float>> results;
    for (const Mode mode : {Mode::None, Mode::ACES, Mode::Neutral, Mode::Reinhard}) {
        setup->_toneMapping.mode = mode;
        const Picture& p = Post("Mode" + std::to_string(int(mode)), {0, 0, 0, 1}, patches);
        std::vector<float> out;
        for (const Patch& patch : patches)
            out.push_back(p.Mean(patch.Centre(), 1).r);
        if (mode == Mode::None) {
            EXPECT_NEAR(out[0], 0.5f, 0.02f);
            // Without tone mapping both highlights clip to white.
            EXPECT_GT(out[1], 0.99f);
            EXPECT_GT(out[2], 0.99f);
        } else {
            // A tone mapper must keep the order of the three greys, hold the two highlights apart
            // by at least 0.01, where clipping would make them equal, and leave even 2.5 short of
            // white.
            EXPECT_LT(out[0] + 0.1f, out[1]) << int(mode);
            EXPECT_LT(out[1] + 0.01f, out[2]) << int(mode);
            EXPECT_LT(out[2], 0.999f) << int(mode);
        }
        results.push_back(out);
    }
    // Compares each pair of the four modes once, six pairs in total. One patch that differs by
    // more than 0.02 is enough to tell two modes apart, so a mode that falls back to another one
    // is caught. The numbers in the message are positions in the loop, not enum values.
    for (size_t i = 0; i < results.size(); ++i)
        for (size_t j = i + 1; j < results.size(); ++j) {
            float largest = 0.f;
            for (size_t k = 0; k < patches.size(); ++k)
                largest = std::max(largest, std::abs(results[i][k] - results[j][k]));
            EXPECT_GT(largest, 0.02f) << "modes " << i << " and " << j << " look the same";
        }
}

TEST_F(PostProcessRenderTest, BrightTexelSpreadsIntoItsNeighboursOnlyWithBloom) {
    using BloomMode = PostProcessSetup::BloomSettings::Mode;
    const glm::vec4 background(0.1f, 0.1f, 0.1f, 1.f);
    // A block of 4 by 4 pixels around (80, 60). It reaches 2 pixels from the centre, so a ring of
    // radius 6 sees background unless something has spread the light.
    const std::vector<Patch> spot = {{{78, 58, 82, 62}, {8.f, 8.f, 8.f, 1.f}}};
    const glm::ivec2 centre(80, 60), corner(12, 12);

    // A default bloom block has to mean no bloom; this picture shows that the ring is plain
    // background without it.
    setup->_bloom = {};
    const Picture& off = Post("Off", background, spot);
    EXPECT_NEAR(Ring(off, centre, 6), Picture::Luminance(background), 0.01f);

    struct Case {
        BloomMode Mode;
        bool Bicubic;
    };
    for (const Case c : {Case{BloomMode::Additive, false}, Case{BloomMode::Additive, true},
                         Case{BloomMode::Scattering, false}, Case{BloomMode::Scattering, true}}) {
        SetBloom(c.Mode, c.Bicubic, false);
        const std::string name = std::string(c.Mode == BloomMode::Additive ? "Additive" : "Scattering") +
                                 (c.Bicubic ? "Bicubic" : "Bilinear");
        const Picture& on = Post(name, background, spot);
        const float ring = Ring(on, centre, 6);
        EXPECT_GT(ring, Picture::Luminance(background) + 0.04f) << name;
        // Further out it fades; far away the picture is untouched.
        EXPECT_GT(ring, Ring(on, centre, 14)) << name;
        EXPECT_NEAR(Picture::Luminance(on.Mean(corner, 2)), Picture::Luminance(background), 0.02f) << name;
    }

    // A lone bright texel is exactly the firefly the fade is for: it still glows, but less.
    const std::vector<Patch> firefly = {{{79, 59, 81, 61}, {8.f, 8.f, 8.f, 1.f}}};
    SetBloom(BloomMode::Additive, false, false);
    // The ring value is taken at once, and both runs differ in the firefly flag alone. The faded
    // glow must lie between the two limits: above the background by 0.01, yet under the plain one
    // by 0.02.
    const float plain = Ring(Post("Firefly", background, firefly), centre, 5);
    SetBloom(BloomMode::Additive, false, true);
    const float faded = Ring(Post("FireflyFaded", background, firefly), centre, 5);
    EXPECT_GT(faded, Picture::Luminance(background) + 0.01f);
    EXPECT_LT(faded, plain - 0.02f);
}

TEST_F(PostProcessRenderTest, BloomStaysSaneWithoutFloatTargets) {
    // Makes the device report no float colour targets. The assertion after it stops the test if
    // the HDR format does not fall back to RGBA8, since the rest would then prove nothing.
    device->OverrideFloatColorBuffer(false);
    ASSERT_EQ(context->DefaultHdrFormat(), TextureFormat::RGBA8);
    const glm::vec4 background(0.1f, 0.1f, 0.1f, 1.f);
    const std::vector<Patch> spot = {{{76, 56, 84, 64}, {1.f, 1.f, 1.f, 1.f}}};
    SetBloom(PostProcessSetup::BloomSettings::Mode::Additive, true, false);
    // An 8-bit buffer holds nothing above 1, so the threshold is lowered to 0.8 to sit below the
    // white spot.
    setup->_bloom.Threshold = 0.8f;
    setup->_bloom.Intensity = 0.8f;
    const Picture& p = Post("Ldr", background, spot, /*useHdr=*/false);
    EXPECT_GT(Ring(p, {80, 60}, 8), Picture::Luminance(background) + 0.03f);
    EXPECT_NEAR(Picture::Luminance(p.Mean({12, 12}, 2)), Picture::Luminance(background), 0.02f);
    // The spot itself has to stay near white, not wrap round or go dark when the glow is added to
    // it.
    EXPECT_GT(Picture::Luminance(p.Mean({80, 60}, 1)), 0.95f);
}

TEST_F(PostProcessRenderTest, OcclusionDarkensAConcaveCornerMoreThanOpenFloor) {
    // A floor meeting a wall, seen from above and in front; everything the same flat grey.
    const auto grey = Flat({0.8f, 0.8f, 0.8f, 1.f});
    scene->Add(scene->Keep(Primitives::Plane(30.f)), grey, glm::mat4(1.f));
    scene->AddBox(grey, {0.f, 2.f, 4.f}, {30.f, 4.f, 1.f});  // front face at z = 3.5
    camera.Position = {0.f, 3.f, -2.f};
    camera.Rotation = Engine::Math::EulerToQuaternion({30.f, 0.f, 0.f});
    // Occlusion starts switched off for the reference picture, with its material already in place,
    // so that Enabled is all that changes between the two frames.
    setup->_ssaoSettings = {
        .Enabled = false,
        .Intensity = 1.5f,
        .Area = 0.1f,
        .Falloff = 1.5f,
        .Radius = 0.8f,
        .Material = std::make_shared<Material>(Engine::EngineShaders::Load("post/SSAO.shader"), "SSAO")};
    const int w = 160, h = 200;
    UseOutput(w, h);
    // The corner probe is on the floor 0.1 before the wall and the second one 0.15 up the wall,
    // both well within the radius of 0.8 from the other surface. The open probe is 3 units away
    // from the wall, far beyond it.
    const glm::ivec2 corner = Screen({0.f, 0.f, 3.4f}), wallFoot = Screen({0.f, 0.15f, 3.5f}),
                     open = Screen({0.f, 0.f, 0.5f});
    for (const glm::ivec2 at : {corner, wallFoot, open})
        ASSERT_TRUE(at.x > 4 && at.y > 4 && at.x < w - 4 && at.y < h - 4) << "probe off screen";

    const Picture& without = Frame("Without", w, h);
    const float flatCorner = Picture::Luminance(without.Mean(corner, 2));
    // With unlit grey everywhere the two floor probes must match before occlusion is on; otherwise
    // the drops measured below could come from something else.
    EXPECT_NEAR(flatCorner, Picture::Luminance(without.Mean(open, 2)), 0.01f);

    setup->_ssaoSettings.Enabled = true;
    const Picture& with = Frame("With", w, h);
    const float cornerDrop = flatCorner - Picture::Luminance(with.Mean(corner, 2));
    const float wallDrop = flatCorner - Picture::Luminance(with.Mean(wallFoot, 2));
    // Each drop is a difference from the picture without occlusion, so a positive value means
    // darker. Open floor may lose a little, under 0.03, where the corner must lose more than 0.08.
    const float openDrop = Picture::Luminance(without.Mean(open, 2)) - Picture::Luminance(with.Mean(open, 2));
    EXPECT_GT(cornerDrop, 0.08f);
    EXPECT_GT(wallDrop, 0.08f);
    EXPECT_LT(openDrop, 0.03f);
}

TEST_F(PostProcessRenderTest, FogMovesDistantPixelsTowardsTheFogColour) {
    const glm::vec4 floorColor(0.3f, 0.5f, 0.3f, 1.f), fogColor(0.9f, 0.3f, 0.6f, 1.f);
    scene->Add(scene->Keep(Primitives::Plane(400.f)), Flat(floorColor), glm::mat4(1.f));
    camera.Position = {0.f, 2.f, 0.f};
    camera.Rotation = Engine::Math::EulerToQuaternion({12.f, 0.f, 0.f});
    auto fog = std::make_shared<Material>(Engine::EngineShaders::Load("post/GlobalFog.shader"), "Fog");
    setup->_environmentMap.GlobalFog = fog;
    setup->_environmentMap.FogColor = fogColor;
    setup->_environmentMap.FogDistance = 25.f;
    const int w = 160, h = 120;
    UseOutput(w, h);
    // The floor probes lie 4 and 40 units along z, on either side of the fog distance of 25. The
    // sky probe sits 6 rows from the top edge, above the floor; the check below keeps the floor
    // probes under row 110, clear of it.
    const glm::ivec2 nearAt = Screen({0.f, 0.f, 4.f}), farAt = Screen({0.f, 0.f, 40.f}), skyAt(w / 2, h - 6);
    for (const glm::ivec2 at : {nearAt, farAt})
        ASSERT_TRUE(at.x > 4 && at.y > 4 && at.x < w - 4 && at.y < h - 10) << "probe off screen";
    // Distance in RGB to the fog colour, so smaller means foggier. The bare floor differs by (0.6,
    // -0.2, 0.3), a length of 0.7, which is where a pixel without fog should stay.
    auto towardsFog = [&](glm::vec4 c) { return glm::length(glm::vec3(c) - glm::vec3(fogColor)); };

    // A plain blue sky, so it tells apart from the fog colour and from an unpainted black.
    const glm::vec4 skyColor(0.2f, 0.4f, 0.9f, 1.f);
    // The vertex stage puts z equal to w, which is the far plane. With LEqual the sky passes where
    // depth is still at its cleared value of 1 and loses against the floor.
    const ShaderHandle skyShader = Shader::FromSource(R"(
#pass Sky
ZTest LEqual
ZWrite Off
Cull Off
#vertex
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    gl_Position = vec4(p, 1.0, 1.0);
}
#fragment
out vec4 fragColor;
void main() { fragColor = vec4(0.2, 0.4, 0.9, 1.0); }
)",
                                                      "TestSky.shader");
    RenderSettings::Skybox() = std::make_shared<Material>(skyShader, "Sky");

    // Fog switched off while its material stays set: the sky fills the background.
    setup->_environmentMap.EnableFog = false;
    const Picture& clear = Frame("Clear", w, h);
    EXPECT_NEAR(towardsFog(clear.Mean(farAt, 1)), towardsFog(floorColor), 0.03f);
    EXPECT_LT(glm::length(glm::vec3(clear.Mean(skyAt, 1)) - glm::vec3(skyColor)), 0.05f)
        << "no sky behind the fogless world";

    setup->_environmentMap.EnableFog = true;
    const Picture& fogged = Frame("Fogged", w, h);
    const float nearGap = towardsFog(fogged.Mean(nearAt, 1)), farGap = towardsFog(fogged.Mean(farAt, 1));
    // Fog has to grow with distance: the far probe must be nearer to the fog colour by at least
    // 0.15. The near probe may barely change, but must not move away from it.
    EXPECT_LT(farGap, nearGap - 0.15f);
    EXPECT_LT(nearGap, towardsFog(floorColor) + 0.01f);
    // The sky is not drawn under a global fog: the fog paints the background.
    EXPECT_LT(towardsFog(fogged.Mean(skyAt, 1)), 0.03f);
    // The skybox is a global setting, so it is cleared for later tests, and this is done before
    // the shader it was built on is destroyed.
    RenderSettings::Skybox().reset();
    Shader::Destroy(skyShader);
}

// Both shipped looks warm a neutral grey a little, and keep it about as bright.
TEST_F(PostProcessRenderTest, ShippedGradesReadWarm) {
    // The shipped setups are files, so the asset root has to point at the source tree before they
    // are loaded.
    Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets");
    for (const std::string_view path : {PostProcessSetup::DefaultPath, PostProcessSetup::WebPath}) {
        SCOPED_TRACE(path);
        Engine::Problems problems;
        setup = PostProcessSetup::Load(path, problems);
        ASSERT_TRUE(setup) << problems.ToString();
        const glm::vec4 grey(0.4f, 0.4f, 0.4f, 1.f);
        // With no patches the whole picture is the grey background, so the centre shows the grade
        // alone. The picture is named after the file part of the path; without a slash, rfind
        // gives npos, which plus 1 wraps to 0 and keeps the whole path.
        const glm::vec4 out =
            Post(std::string(path.substr(path.rfind('/') + 1)), grey, {}).Mean({W / 2, H / 2}, 3);
        EXPECT_GT(out.r, out.b + 0.02f);
        EXPECT_GE(out.r, out.g);
        EXPECT_NEAR(Picture::Luminance(out), Picture::Luminance(grey), 0.12f);
    }
}

// The flame's hot core burns brighter than the shipped bloom threshold: with bloom on, a halo of its
// light spreads onto the dark background around it, which stays dark with bloom switched off.
TEST_F(PostProcessRenderTest, ShippedBloomHaloesTheFlamesHotCore) {
    Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets");
    Engine::Problems problems;
    setup = PostProcessSetup::Load(PostProcessSetup::DefaultPath, problems);
    ASSERT_TRUE(setup) << problems.ToString();
    setup->_environmentMap.EnableFog = false;
    RenderSettings::Skybox().reset();  // a black background shows the halo plainly

    // The simulation's picture of a jet: a yellow-white core inside orange flame, clear outside.
    constexpr int N = 32;
    std::vector<uint8_t> pixels(N * N * 4, 0);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // Distance from the centre, scaled to reach 1 at the middle of each side. Texel (16,
            // 16) gives about 0.04 and is core, while (0, 16) gives about 0.97 and stays clear.
            const float r = glm::length(glm::vec2(x + 0.5f, y + 0.5f) / float(N) - 0.5f) * 2.f;
            uint8_t* p = &pixels[static_cast<size_t>(y * N + x) * 4];
            const glm::vec4 c = r < 0.35f  ? glm::vec4(1.f, 0.9f, 0.55f, 1.f)
                                : r < 0.8f ? glm::vec4(1.f, 0.45f, 0.1f, 0.85f)
                                           : glm::vec4(0.f);
            // Adding 0.5 before the cast rounds to the nearest step: 0.45 becomes 115.25 and is
            // stored as 115, where 114.75 would have been cut to 114.
            for (int i = 0; i < 4; ++i)
                p[i] = static_cast<uint8_t>(c[i] * 255.f + 0.5f);
        }
    const TextureHandle fire =
        Texture::Create({.Width = N, .Height = N, .Sampler = {FilterMode::Bilinear, WrapMode::Clamp}});
    Texture::Get(fire)->SetPixels(pixels);
    Texture::Get(fire)->Apply(false);
    auto flame = std::make_shared<Material>(Engine::EngineShaders::Load("engine/Flame.shader"), "Flame");
    flame->SetTexture("_MainTex", fire);
    const glm::vec3 at(0.f, 0.f, 4.f);
    scene->Add(scene->Keep(Primitives::Quad()), flame, glm::translate(glm::mat4(1.f), at));
    camera.Position = glm::vec3(0.f);
    camera.Rotation = glm::quat(1.f, 0.f, 0.f, 0.f);
    // The camera rectangle is still W by H from SetUp, the size both frames use, so the point can
    // be projected before the first one.
    const glm::ivec2 c = Screen(at);
    // The quad is about 32 pixels across at this distance: probe beyond its edge.
    const int r = 26;

    const Picture& glowing = Frame("Bloom", W, H);
    setup->_bloom.Active = false;
    const Picture& plain = Frame("NoBloom", W, H);
    // The flame has to be there first, as a missing one would leave the ring dark in both pictures
    // and hide the real cause.
    EXPECT_GT(Picture::Luminance(plain.Mean(c, 2)), 0.5f) << "the flame is not drawn";
    EXPECT_LT(Ring(plain, c, r), 0.02f);
    EXPECT_GT(Ring(glowing, c, r), Ring(plain, c, r) + 0.025f) << "no halo around the flame";
    // Warm light, as the flame's.
    const glm::vec4 halo = glowing.Mean(c + glm::ivec2(r, 0), 1);
    EXPECT_GT(halo.r, halo.b);
    Texture::Destroy(fire);
}

// The shipped desktop look over a small snowy scene with a glowing ember. The frame is always saved
// (with the same scene without post-processing beside it), so it can be looked at.
TEST_F(PostProcessRenderTest, ShippedDesktopSetupKeepsExposureAndAddsItsLook) {
    Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets");
    Engine::Problems problems;
    auto shipped = RavarUvorazavEdedu::Load(RavarUvorazavEdedu::DefaultPath, problems);
    auto desktop = PostProcessSetup::Load(PostProcessSetup::DefaultPath, problems);
    ASSERT_TRUE(shipped && desktop) << problems.ToString();
    RenderSettings::Skybox() =
        std::make_shared<Material>(Engine::EngineShaders::Load("world/Sky.shader"), "Sky");

    auto snow = std::make_shared<Material>(Engine::EngineShaders::Load("world/Snow.shader"), "Snow");
    scene->Add(scene->SnowField(40.f, 40), snow, glm::mat4(1.f));
    const glm::vec4 colors[] = {{0.95f, 0.45f, 0.3f, 1}, {0.35f, 0.7f, 0.45f, 1}, {0.4f, 0.55f, 0.9f, 1}};
    const glm::vec3 boxes[] = {{-2.2f, 0.6f, 1.f}, {0.6f, 0.9f, 4.f}, {2.6f, 0.5f, -0.5f}};
    for (int i = 0; i < 3; ++i)
        scene->AddBox(TestScene::WorldMaterial("world/Lit.shader", colors[i]), boxes[i], glm::vec3(1.2f));
    const glm::vec3 ember(0.f, 0.3f, -1.5f);
    // The ember's red and green lie above 1, brighter than anything a plain 0 to 1 surface colour
    // gives, which is what lets the bloom pick it out of the scene.
    scene->AddBox(Flat({4.f, 2.f, 0.6f, 1.f}), ember, glm::vec3(0.5f));
    scene->AddSun({45, 120, 0}, {1.f, 0.93f, 0.8f, 1.f});
    camera.Position = {0, 9, -9};
    camera.Rotation = Engine::Math::EulerToQuaternion({42, 0, 0});
    const int w = 180, h = 320;

    // Takes every second pixel in both directions. The divisor matches the number of samples for
    // even sizes: 180 by 320 gives 90 times 160, or 14400. An odd size would take more samples
    // than it divides by.
    auto meanLuminance = [](const Picture& p) {
        float sum = 0.f;
        for (int y = 0; y < p.Height; y += 2)
            for (int x = 0; x < p.Width; x += 2)
                sum += Picture::Luminance(p.At(x, y));
        return sum / float((p.Width / 2) * (p.Height / 2));
    };
    // The shipped pipeline names its post setup: take it out for the plain picture.
    shipped->_postProcessing = nullptr;
    shipped->_cameraSettings._copyDepthAttachment = false;
    // Assigned by hand so that Frame uses the shipped pipeline and does not build one from the
    // fixture's own asset.
    pipeline = shipped->CreatePipeline();
    const Picture& plain = Frame("Plain", w, h);
    plain.Save("PostShippedPlain");
    // Frame reuses an existing pipeline, so the plain one is dropped and a new one made once the
    // asset has its post setup and the depth copy it needs.
    pipeline.reset();

    shipped->_postProcessing = desktop;
    shipped->_cameraSettings._copyDepthAttachment = true;
    pipeline = shipped->CreatePipeline();
    const Picture& look = Frame("Look", w, h);
    look.Save("PostShippedLook");

    EXPECT_NEAR(meanLuminance(look), meanLuminance(plain), 0.12f);
    // The glow: the bluish snow beside the ember turns warm, more than further out.
    const glm::ivec2 at = Screen(ember);
    auto warmth = [&](const Picture& p, int r) {
        float sum = 0.f;
        for (const glm::ivec2 d :
             {glm::ivec2(r, 0), glm::ivec2(-r, 0), glm::ivec2(0, r), glm::ivec2(0, -r)}) {
            const glm::vec4 c = p.Mean(at + d, 1);
            sum += c.r - c.b;
        }
        return sum * 0.25f;
    };
    // Comparing near with far inside each picture cancels most of what the grade does everywhere.
    // A look that warms the whole frame evenly raises both rings alike; an extra 0.02 near the
    // ember has to come from a local glow.
    EXPECT_GT(warmth(look, 14) - warmth(look, 40), warmth(plain, 14) - warmth(plain, 40) + 0.02f)
        << "the ember does not glow";
    // A patch of open snow away from the ember and the boxes. It may lose at most 0.08 of
    // luminance to the look, a closer limit than the one on the mean of the frame.
    const glm::ivec2 snowAt = Screen({-3.f, 0.f, 6.5f});
    ASSERT_TRUE(snowAt.x > 2 && snowAt.y > 2 && snowAt.x < w - 2 && snowAt.y < h - 2);
    EXPECT_GT(Picture::Luminance(look.Mean(snowAt, 2)), Picture::Luminance(plain.Mean(snowAt, 2)) - 0.08f)
        << "snow lost its brightness";
}

}  // namespace
}  // namespace Tessel::Rendering::Passes

#endif
