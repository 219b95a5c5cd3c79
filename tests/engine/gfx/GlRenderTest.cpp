// Offscreen render tests on the GL device (Mesa llvmpipe through SDL's "offscreen" driver). They
// check statistics of picture regions, not golden images, and save a PNG of the frame on failure.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/Log.h"
#include "engine/gfx/CullingResults.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/GlDevice.h"
#include "engine/gfx/ImageIo.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Primitives.h"
#include "engine/gfx/RenderContext.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Texture.h"
#include "engine/math/MathUtil.h"
#include "engine/platform/sdl/GlContext.h"

namespace Engine::Gfx {
namespace {

// Size of the window, of the camera rect set in SetUp and of the default read, so a pixel found by
// Screen can be used directly as a picture coordinate.
constexpr int W = 160, H = 120;

// A frame read back as four bytes a pixel. With the bottom row first, y grows upward as in GL
// window coordinates and no flip is needed between Screen and At.
struct Picture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgba;  // bottom row first
    // There is no range check here: x and y must lie inside the picture. Mean clips its square
    // before it calls this.
    glm::vec4 At(int x, int y) const {
        const uint8_t* p = &Rgba[(static_cast<size_t>(y) * Width + x) * 4];
        return glm::vec4(p[0], p[1], p[2], p[3]) / 255.f;
    }
    // Mean colour of a square of side 2r+1 around (x, y).
    glm::vec4 Mean(int x, int y, int r = 2) const {
        glm::vec4 sum(0.f);
        // Counts the pixels really inside the picture, as the square is clipped at the borders: r
        // = 2 at (0, 0) averages 9 pixels, not 25. A square wholly outside leaves 0, and the zero
        // sum is returned without a division.
        int n = 0;
        for (int j = std::max(0, y - r); j <= std::min(Height - 1, y + r); ++j)
            for (int i = std::max(0, x - r); i <= std::min(Width - 1, x + r); ++i, ++n)
                sum += At(i, j);
        return n ? sum / float(n) : sum;
    }
};

// One GL context serves the whole suite, while the device and render context are made anew for
// each test, so programs and counters do not carry over. Meshes, shaders and targets registered
// through the helpers are destroyed in TearDown.
class GlRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A failure here is not a test failure: the pointer stays null, s_error keeps the reason,
        // and SetUp skips each test with it.
        s_gl = GlContext::Create(
            {.Width = W, .Height = H, .Title = "Render tests", .Offscreen = true, .VSync = false}, s_error);
    }
    static void TearDownTestSuite() { s_gl.reset(); }

    void SetUp() override {
        if (!s_gl) GTEST_SKIP() << "No GL context: " << s_error;
        s_gl->MakeCurrent();
        FreshDevice();
        camera.Rect = {0, 0, W, H};
        camera.NearClip = 0.1f;
        camera.FarClip = 50.f;
    }
    // A new device and context in place of the fixture's, as a restart would make them (optionally with
    // a program cache folder).
    void FreshDevice(const std::filesystem::path& programCache = {}) {
        // The render context was built on a reference to the device, so it goes before the device
        // is replaced.
        context.reset();
        device = std::make_unique<GlDevice>(glm::ivec2(W, H));
        // The cache folder is set before anything can be drawn, so that even the first program is
        // looked up there.
        if (!programCache.empty()) device->SetProgramCache(programCache);
        context = std::make_unique<RenderContext>(*device);
    }
    void TearDown() override {
        // gtest runs TearDown after a skipped SetUp too, and then there is no device and nothing
        // to release.
        if (!s_gl) return;
        // PELLOW_SAVE_RENDERS=1 keeps the pictures of passing tests too, for a look by eye.
        if (HasFailure() || std::getenv("PELLOW_SAVE_RENDERS")) SavePicture();
        // Renderers go first because they refer to the meshes and materials. The handles are
        // destroyed while the device still exists, and the render context goes before the device
        // it refers to.
        renderers.clear();
        for (MeshHandle m : meshes)
            Mesh::Destroy(m);
        for (ShaderHandle s : shaders)
            Shader::Destroy(s);
        for (RenderTargetHandle t : targets)
            RenderTarget::Destroy(t);
        context.reset();
        device.reset();
    }

    ShaderHandle LoadShader(const char* name) {
        const ShaderHandle h = Shader::Load(std::string(PELLOW_SOURCE_DIR) + "/shaders/test/" + name);
        shaders.push_back(h);
        return h;
    }
    // Hands the handle back unchanged after noting it for TearDown, so that creating a mesh can be
    // wrapped in place.
    MeshHandle Keep(MeshHandle m) {
        meshes.push_back(m);
        return m;
    }
    RenderTargetHandle Target(const RenderTargetDesc& d) {
        targets.push_back(RenderTarget::Create(d));
        return targets.back();
    }
    Renderer& Add(MeshHandle mesh, std::shared_ptr<Material> m, const glm::mat4& world) {
        // Each renderer is allocated on its own, so the returned reference stays valid when a
        // later Add makes the vector grow.
        renderers.push_back(std::make_unique<Renderer>());
        Renderer& r = *renderers.back();
        r.SetMesh(mesh);
        r.SetMaterial(std::move(m));
        r.SetLocalToWorld(world);
        return r;
    }
    // A null handle, written Read({}), reads the window's backbuffer through the GL context; a
    // real one goes through the device. Commands must have been submitted before. The size has to
    // be given for targets that are not W by H.
    Picture Read(RenderTargetHandle target, int w = W, int h = H) {
        Picture p{w, h, {}};
        if (target)
            EXPECT_TRUE(device->ReadPixels(target, {0, 0, w, h}, p.Rgba));
        else
            EXPECT_TRUE(s_gl->ReadPixels({0, 0, w, h}, p.Rgba));
        // Kept for SavePicture, which therefore writes the picture read last, not necessarily the
        // one that failed a check.
        last = p;
        return p;
    }
    // Pixel position of a world point for `camera`.
    glm::ivec2 Screen(const glm::vec3& world) const {
        // Uses the camera as it stands at the call, so its position and rotation must be set
        // first. The result is cut down to whole pixels and is not clipped to the picture.
        const glm::vec3 s = Math::WorldToScreenPoint(world, camera.ViewMatrix(), camera.ProjectionMatrix(),
                                                     glm::vec4(0, 0, W, H));
        return {int(s.x), int(s.y)};
    }
    void SavePicture() {
        // A test that failed before its first Read has no picture to save.
        if (last.Rgba.empty()) return;
        const std::string dir = std::string(PELLOW_TEST_OUTPUT_DIR) + "/gfx";
        std::filesystem::create_directories(dir);
        const std::string path =
            dir + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
        WritePng(path, last.Width, last.Height, last.Rgba, true);
        std::cerr << "saved " << path << "\n";
    }

    // Static because the suite's set-up and tear-down are static functions; the tests share this
    // one context.
    static inline std::unique_ptr<GlContext> s_gl;
    static inline std::string s_error;
    std::unique_ptr<GlDevice> device;
    std::unique_ptr<RenderContext> context;
    CameraView camera;
    std::vector<std::unique_ptr<Renderer>> renderers;
    std::vector<MeshHandle> meshes;
    std::vector<ShaderHandle> shaders;
    std::vector<RenderTargetHandle> targets;
    Picture last;
};

TEST_F(GlRenderTest, LitBoxOnAPlaneDrawsWhereTheCameraSays) {
    const ShaderHandle lit = LoadShader("Lit.shader");
    ASSERT_TRUE(lit);
    auto red = std::make_shared<Material>(lit, "Red");
    red->SetColor("_BaseColor", {0.9f, 0.1f, 0.1f, 1.f});
    auto grey = std::make_shared<Material>(lit, "Ground");
    grey->SetColor("_BaseColor", {0.6f, 0.6f, 0.6f, 1.f});
    Add(Keep(Primitives::Plane(20.f)), grey, glm::mat4(1.f));
    // Lifted by half its height, the unit cube stands on the plane with its top at y = 1 and its
    // front at z = -0.5, the points sampled below.
    Add(Keep(Primitives::Cube()), red, glm::translate(glm::mat4(1.f), {0, 0.5f, 0}));
    // The vector points towards the light. Its dot product with the top's normal (0, 1, 0) is 1
    // and with the front's (0, 0, -1) is 0.5, hence the brighter top expected below.
    Shader::SetGlobalVector(Shader::PropertyToID("_LightDirection"), {0.f, 1.f, -0.5f, 0.f});
    Shader::SetGlobalVector(Shader::PropertyToID("_LightColor"), {1.f, 1.f, 1.f, 1.f});
    Shader::SetGlobalVector(Shader::PropertyToID("_Ambient"), {0.2f, 0.2f, 0.2f, 1.f});

    camera.Position = {0, 3, -5};
    camera.Rotation = Math::EulerToQuaternion({25, 0, 0});
    CullingResults cull;
    ASSERT_TRUE(context->Cull(camera, 20.f, cull));
    ASSERT_EQ(cull.VisibleRenderers.size(), 2u);
    // The order matters: the camera's matrices and the cleared target must be in place before
    // DrawRenderers, which takes both from the context, and the picture is read only after Submit.
    context->SetupCameraProperties(camera);
    CommandList cmd;
    cmd.SetRenderTarget(RenderTargetIdentifier::CameraTarget());
    cmd.ClearRenderTarget(true, true, {0.f, 0.f, 0.4f, 1.f});
    context->ExecuteCommandList(cmd);
    context->DrawRenderers(cull, DrawingSettings(ShaderTagId("Forward"), SortingCriteria::CommonOpaque),
                           FilteringSettings{RenderQueueRange::Opaque()});
    context->Submit();
    const Picture p = Read({});

    // Box top (lit from above) and front (facing the camera, lit at a slant) are red.
    const glm::vec4 top = p.Mean(Screen({0, 1, 0.25f}).x, Screen({0, 1, 0.25f}).y, 1);
    const glm::vec4 front = p.Mean(Screen({0, 0.5f, -0.5f}).x, Screen({0, 0.5f, -0.5f}).y);
    EXPECT_GT(top.r, 0.6f);
    EXPECT_LT(top.g, 0.2f);
    EXPECT_GT(front.r, 0.3f);
    EXPECT_LT(front.g, 0.15f);
    EXPECT_GT(top.r, front.r);  // the face towards the light is brighter
    // Ground beside the box is grey, lit.
    const glm::ivec2 g = Screen({3, 0, 1});
    const glm::vec4 ground = p.Mean(g.x, g.y);
    EXPECT_NEAR(ground.r, ground.g, 0.02f);
    EXPECT_GT(ground.r, 0.45f);
    // The sky above the horizon keeps the clear colour.
    const glm::vec4 sky = p.Mean(W / 2, H - 3);
    // Blue 0.4 with no red is the clear colour; a lit surface here would bring in red.
    EXPECT_NEAR(sky.b, 0.4f, 0.01f);
    EXPECT_LT(sky.r, 0.01f);
}

TEST_F(GlRenderTest, DynamicMeshUploadShowsTheNewShapeEachFrame) {
    const ShaderHandle unlit = LoadShader("Unlit.shader");
    ASSERT_TRUE(unlit);
    auto white = std::make_shared<Material>(unlit, "White");
    white->SetColor("_Color", {1, 1, 1, 1});
    const MeshHandle h = Keep(Mesh::Create("Dynamic"));
    Mesh& m = *Mesh::Get(h);
    // Marked before the buffers are laid out, as this mesh gets new vertices each frame.
    m.MarkDynamic();
    const VertexAttributeDescriptor layout[] = {
        {VertexAttribute::Position, VertexAttributeFormat::Float32, 3}};
    m.SetVertexBufferParams(4, layout);
    // Two triangles share the diagonal from corner 0 to corner 2, in the corner order that the
    // quad function below returns.
    const std::vector<uint16_t> idx = {0, 1, 2, 0, 2, 3};
    m.SetIndexBufferParams(6);
    m.SetIndexBufferData(idx, 0, 0, 6, MeshUpdateFlags::NoChecks);
    m.SetSubMeshCount(1);
    SubMeshDescriptor sub;
    sub.IndexCount = 6;
    m.SetSubMesh(0, sub, MeshUpdateFlags::DontRecalculateBounds);
    // SetSubMesh was told not to recalculate the bounds, so they are given by hand, once for both
    // frames.
    m.SetBounds({{0, 0, 5}, {4, 4, 1}});
    Add(h, white, glm::mat4(1.f));
    const RenderTargetHandle rt = Target({.Width = W, .Height = H});
    // With this set, CameraTarget() in the command list means this texture rather than the window.
    camera.TargetTexture = rt;

    // A quad (clockwise as the camera sees it) left of centre, then right of centre.
    auto quad = [](float x0, float x1) {
        return std::vector<glm::vec3>{{x0, -1, 5}, {x0, 1, 5}, {x1, 1, 5}, {x1, -1, 5}};
    };
    // Left and right x of the quad for each frame. The ranges do not overlap, and the sample
    // points at x = -1.5 and 1.5 are their middles.
    const float xs[2][2] = {{-2.5f, -0.5f}, {0.5f, 2.5f}};
    for (int frame = 0; frame < 2; ++frame) {
        const auto positions = quad(xs[frame][0], xs[frame][1]);
        // Only the four positions are replaced; the indices, the submesh and the bounds stay from
        // the set-up.
        m.SetVertexBufferData(positions, 0, 0, 4, 0, MeshUpdateFlags::NoChecks);
        CullingResults cull;
        ASSERT_TRUE(context->Cull(camera, 10.f, cull));
        context->SetupCameraProperties(camera);
        CommandList cmd;
        cmd.SetRenderTarget(RenderTargetIdentifier::CameraTarget(), LoadAction::DontCare, StoreAction::Store);
        cmd.ClearRenderTarget(true, true, {0, 0, 0, 1});
        context->ExecuteCommandList(cmd);
        context->DrawRenderers(cull,
                               DrawingSettings(ShaderTagId("Forward"), SortingCriteria::CommonTransparent),
                               FilteringSettings{});
        context->Submit();
        const Picture p = Read(rt);
        const glm::ivec2 left = Screen({-1.5f, 0, 5}), right = Screen({1.5f, 0, 5});
        // One side must be white and the other black, swapped in the second frame. Checking both
        // also catches a quad left over from the frame before.
        const float expectLeft = frame == 0 ? 1.f : 0.f;
        EXPECT_NEAR(p.Mean(left.x, left.y).g, expectLeft, 0.01f) << "frame " << frame;
        EXPECT_NEAR(p.Mean(right.x, right.y).g, 1.f - expectLeft, 0.01f) << "frame " << frame;
        // After the first full upload only the changed vertex range goes to the GPU.
        if (frame == 1) {
            // Four positions of three floats are 48 bytes.
            EXPECT_EQ(device->LastVertexUploadBytes(), 4u * sizeof(glm::vec3));
        }
    }
}

TEST_F(GlRenderTest, TargetsCopyAndFullScreenTriangleCarryColourThrough) {
    const ShaderHandle blitShader = LoadShader("Blit.shader");
    ASSERT_TRUE(blitShader);
    Material blit(blitShader, "Blit");
    const int a = Shader::PropertyToID("_TestA"), b = Shader::PropertyToID("_TestB"),
              source = Shader::PropertyToID("_SourceTexture");
    const RenderTargetHandle out = Target({.Width = 32, .Height = 32});
    const RenderTargetDesc hdr{.Width = 32, .Height = 32, .Format = context->DefaultHdrFormat()};
    CommandList cmd;
    // The temporaries are named by property id, and the same ids serve below as render target,
    // copy source and destination, and texture.
    cmd.GetTemporaryRT(a, hdr);
    cmd.GetTemporaryRT(b, hdr);
    cmd.SetRenderTarget(a, LoadAction::DontCare, StoreAction::Store);
    cmd.ClearRenderTarget(false, true, {0.25f, 0.5f, 0.75f, 1.f});
    // The colour goes from the clear in a through the copy in b to the triangle's output, so a
    // break in any of the three steps shows in the final picture.
    cmd.CopyTexture(a, b);
    cmd.SetGlobalTexture(source, b);
    cmd.SetRenderTarget(out, LoadAction::DontCare, StoreAction::Store);
    cmd.DrawFullScreenTriangle(blit, 0);
    context->ExecuteCommandList(cmd);
    context->Submit();
    const Picture p = Read(out, 32, 32);
    // Two opposite corners besides the centre show that the single triangle covers the whole
    // target.
    for (const glm::ivec2 at : {glm::ivec2(0, 0), glm::ivec2(16, 16), glm::ivec2(31, 31)}) {
        const glm::vec4 c = p.At(at.x, at.y);
        EXPECT_NEAR(c.r, 0.25f, 0.01f);
        EXPECT_NEAR(c.g, 0.5f, 0.01f);
        EXPECT_NEAR(c.b, 0.75f, 0.01f);
    }
    // Asks what the device really allocated, which can differ from the format requested, as the
    // fallback below shows.
    EXPECT_EQ(device->AllocatedFormat(Shader::Globals().GetTexture(a).Target), TextureFormat::RGBA16F);

    // Without float colour buffers the HDR format falls back to RGBA8.
    device->OverrideFloatColorBuffer(false);
    EXPECT_EQ(context->DefaultHdrFormat(), TextureFormat::RGBA8);
    // Opened before the target is created so that the fallback message is caught.
    LogCapture log;
    const RenderTargetHandle half = Target({.Width = 4, .Height = 4, .Format = TextureFormat::RGBA16F});
    EXPECT_EQ(device->AllocatedFormat(half), TextureFormat::RGBA8);
    EXPECT_TRUE(log.Contains("RGBA16F targets use RGBA8"));
}

TEST_F(GlRenderTest, ShadowCasterDrawLeavesDepthWhereTheCasterIs) {
    const ShaderHandle lit = LoadShader("Lit.shader");
    const ShaderHandle blitShader = LoadShader("Blit.shader");
    ASSERT_TRUE(lit && blitShader);
    Material blit(blitShader, "Blit");
    auto caster = std::make_shared<Material>(lit, "Caster");
    // Scaled by 2 around (0, 1, 3), the cube spans y from 0 to 2, x from -1 to 1 and z from 2 to
    // 4, so the light meets its top face at y = 2.
    Add(Keep(Primitives::Cube()), caster,
        glm::scale(glm::translate(glm::mat4(1.f), {0, 1, 3}), glm::vec3(2.f)));
    // The light is never handed to Cull, yet index 0 below refers to it. It is a local object and
    // has to outlive the shadow draw.
    LightSource sun;
    sun.Shadows = LightShadows::Hard;
    sun.SetLocalToWorld(glm::mat4_cast(Math::EulerToQuaternion({90, 0, 0})));  // straight down
    camera.Position = {0, 2, -2};
    camera.Rotation = Math::EulerToQuaternion({20, 0, 0});
    CullingResults cull;
    ASSERT_TRUE(context->Cull(camera, 6.f, cull));
    Bounds casters;
    ASSERT_TRUE(cull.GetShadowCasterBounds(0, casters));
    ShadowDrawingSettings shadows(cull, 0);
    glm::mat4 view, proj;
    // Fills the light's matrices and the split data in one call, so it must come before
    // DrawShadows reads those settings. The 64 is the side of the shadow texture made below.
    ASSERT_TRUE(cull.ComputeDirectionalShadowMatricesAndCullingPrimitives(0, 0, 1, glm::vec3(0.f), 64, 0.2f,
                                                                          view, proj, shadows.SplitData));
    const int atlas = Shader::PropertyToID("_TestShadowAtlas"),
              source = Shader::PropertyToID("_SourceTexture");
    const RenderTargetHandle grey = Target({.Width = 64, .Height = 64});
    CommandList cmd;
    cmd.GetTemporaryRT(atlas, {.Width = 64, .Height = 64, .Format = TextureFormat::Depth32F});
    cmd.SetRenderTarget(atlas, LoadAction::DontCare, StoreAction::Store);
    // Clears depth and not colour, since this target has no colour.
    cmd.ClearRenderTarget(true, false, glm::vec4(0.f));
    cmd.SetViewProjectionMatrices(view, proj);
    cmd.SetGlobalDepthBias(0.f, 1.f);
    // Executed before DrawShadows so that the casters are drawn into the shadow texture with the
    // light's matrices and the depth bias.
    context->ExecuteCommandList(cmd);
    context->DrawShadows(shadows);
    // Emptied after it has run; otherwise the second execution would repeat the commands above and
    // clear the shadow depth just drawn.
    cmd.Clear();
    // The bias is global state and would otherwise stay on for later draws.
    cmd.SetGlobalDepthBias(0.f, 0.f);
    cmd.SetGlobalTexture(source, atlas);
    cmd.SetRenderTarget(grey, LoadAction::DontCare, StoreAction::Store);
    // This pass writes the sampled depth as a colour, so that it can be read back from the red
    // channel of an ordinary target.
    cmd.DrawFullScreenTriangle(blit, 2);
    context->ExecuteCommandList(cmd);
    context->Submit();
    const Picture p = Read(grey, 64, 64);

    // Looking straight down, the nearest depth is the caster's top face, where the caster projects.
    const glm::vec4 clip = proj * view * glm::vec4(0, 2, 3, 1);
    // Maps -1..1 to texels 0..64: a clip x of 0 gives 32. There is no division by w because a
    // directional light's projection is orthographic and leaves w at 1.
    const glm::ivec2 at(int((clip.x * 0.5f + 0.5f) * 64), int((clip.y * 0.5f + 0.5f) * 64));
    EXPECT_NEAR(p.Mean(at.x, at.y, 1).r, clip.z * 0.5f + 0.5f, 0.01f);
    // Cleared depth is 1, so a texel below 0.99 is one that the caster covers.
    int covered = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            covered += p.At(x, y).r < 0.99f ? 1 : 0;
    // The caster's 2x2 top covers its share of the cascade's square (2r wide), give or take edges.
    const float texels = 2.f / (2.f * shadows.SplitData.CullingSphere.w) * 64.f;
    // With a sphere radius of 4, for example, the square is 8 wide and the top 2 / 8 x 64 = 16
    // texels a side, 256 in all. The tolerance of 4 x 16 + 4 = 68 is exactly a border one texel
    // wide around it.
    EXPECT_NEAR(float(covered), texels * texels, 4.f * texels + 4.f);
    EXPECT_GT(p.At(0, 0).r, 0.99f);  // cleared, nothing drawn there
    EXPECT_GT(p.At(63, 63).r, 0.99f);
}

TEST_F(GlRenderTest, CompileErrorNamesFilePassVariantAndDriverLogOnce) {
    const ShaderHandle bad = Shader::FromSource(
        "#pass Broken\n#pragma multi_compile _ FOG_ON\n#vertex\nvoid main() { gl_Position = vec4(0.0); }\n"
        "#fragment\nout vec4 c;\nvoid main() { c = undefinedThing; }\n",
        "Bad.shader");
    shaders.push_back(bad);
    // The handle is valid although the shader cannot compile: the variants are built when a draw
    // needs them, which is also when the error is logged.
    ASSERT_TRUE(bad);
    Material m(bad);
    m.EnableKeyword("FOG_ON");
    LogCapture log;
    CommandList cmd;
    cmd.SetRenderTarget(RenderTargetIdentifier::CameraTarget());
    cmd.DrawFullScreenTriangle(m, 0);
    // The same failing variant is drawn a second time to show that it is neither built nor
    // reported again.
    cmd.DrawFullScreenTriangle(m, 0);
    context->ExecuteCommandList(cmd);
    context->Submit();
    ASSERT_EQ(log.Count("Shader compile error"), 1);
    const std::string line = log.Lines()[0];
    EXPECT_NE(line.find("Bad.shader pass 'Broken' variant [FOG_ON]"), std::string::npos) << line;
    EXPECT_NE(line.find("fragment stage"), std::string::npos) << line;
    EXPECT_NE(line.find("undefinedThing"), std::string::npos) << line;
    EXPECT_NE(line.find("Bad.shader:7"), std::string::npos)
        << "driver log keeps the file's line number: " << line;
}

// The driver's locations name the file and line a fault is on, inside an included file and after it.
TEST_F(GlRenderTest, CompileErrorsInAndAfterAnIncludeNameTheirFileAndLine) {
    ShaderIncludes includes;
    // Stands in for the file system. The paths arrive already resolved against the including file:
    // "../include/Outer.glsl" from world/Bad.shader as include/Outer.glsl, and "Inner.glsl" inside
    // that as include/Inner.glsl. An unknown path sets the error and returns nothing.
    includes.Read = [](const std::string& path, std::string& error) -> std::optional<std::string> {
        if (path == "include/Outer.glsl") return "float outer;\n#include \"Inner.glsl\"\nfloat afterInner;\n";
        if (path == "include/Inner.glsl")
            return "float inner;\n\nfloat Broken() { return missingInInclude; }\n";
        error = "file not found";
        return std::nullopt;
    };
    const ShaderHandle bad = Shader::FromSource(
        "#pass P\n#vertex\nvoid main() { gl_Position = vec4(0.0); }\n"
        "#fragment\nout vec4 c;\n#include \"../include/Outer.glsl\"\n"
        "\nvoid main() { c = vec4(missingAfterInclude); }\n",
        "world/Bad.shader", includes);
    shaders.push_back(bad);
    ASSERT_TRUE(bad);
    Material m(bad);
    LogCapture log;
    CommandList cmd;
    cmd.SetRenderTarget(RenderTargetIdentifier::CameraTarget());
    cmd.DrawFullScreenTriangle(m, 0);
    context->ExecuteCommandList(cmd);
    context->Submit();
    ASSERT_EQ(log.Count("Shader compile error"), 1);
    const std::string report = log.Lines()[0];
    EXPECT_NE(report.find("include/Inner.glsl:3"), std::string::npos) << report;
    EXPECT_NE(report.find("world/Bad.shader:8"), std::string::npos) << report;
}

// The warm-up records a frame's draws without making them, then builds their programs (on shared
// contexts' threads, or here without) and translates each for every distinct state it was drawn
// with; the frame drawn afterwards is the same picture, built nothing more, and a program that does
// not compile is reported once from whichever thread built it.
TEST_F(GlRenderTest, WarmUpRecordsTheFrameThenBuildsOnSharedContextsAndDrawsTheSamePicture) {
    const ShaderHandle lit = LoadShader("Lit.shader");
    ASSERT_TRUE(lit);
    const ShaderHandle bad = Shader::FromSource(
        "#pass Broken\n#vertex\nvoid main() { gl_Position = vec4(0.0); }\n"
        "#fragment\nout vec4 c;\nvoid main() { c = undefinedThing; }\n",
        "Bad.shader");
    shaders.push_back(bad);
    auto red = std::make_shared<Material>(lit, "Red");
    red->SetColor("_BaseColor", {0.9f, 0.1f, 0.1f, 1.f});
    Add(Keep(Primitives::Plane(20.f)), red, glm::mat4(1.f));
    Add(Keep(Primitives::Cube()), red, glm::translate(glm::mat4(1.f), {0, 0.5f, 0}));
    Material broken(bad);
    Shader::SetGlobalVector(Shader::PropertyToID("_LightDirection"), {0.f, 1.f, -0.5f, 0.f});
    Shader::SetGlobalVector(Shader::PropertyToID("_LightColor"), {1.f, 1.f, 1.f, 1.f});
    Shader::SetGlobalVector(Shader::PropertyToID("_Ambient"), {0.2f, 0.2f, 0.2f, 1.f});
    camera.Position = {0, 3, -5};
    camera.Rotation = Math::EulerToQuaternion({25, 0, 0});
    // A float target, so that drawing to it and to the window gives two different states for the
    // same program.
    const RenderTargetHandle hdr = Target({.Width = W, .Height = H, .Format = TextureFormat::RGBA16F});
    // The scene into a float target, then into the backbuffer: two states of one program; the
    // second object in each repeats a state already seen.
    auto frame = [&] {
        CullingResults cull;
        EXPECT_TRUE(context->Cull(camera, 20.f, cull));
        context->SetupCameraProperties(camera);
        for (const RenderTargetIdentifier target :
             {RenderTargetIdentifier(hdr), RenderTargetIdentifier::CameraTarget()}) {
            CommandList cmd;
            cmd.SetRenderTarget(target);
            cmd.ClearRenderTarget(true, true, {0.f, 0.f, 0.4f, 1.f});
            context->ExecuteCommandList(cmd);
            context->DrawRenderers(cull,
                                   DrawingSettings(ShaderTagId("Forward"), SortingCriteria::CommonOpaque),
                                   FilteringSettings{RenderQueueRange::Opaque()});
        }
        CommandList cmd;
        // The broken material is drawn in each frame, last and into the backbuffer. As its program
        // never builds, it adds nothing to the picture.
        cmd.DrawFullScreenTriangle(broken, 0);
        context->ExecuteCommandList(cmd);
        context->Submit();
        return Read({});
    };
    // Computed once the camera is placed; it marks a point on the box's top, which shows either
    // the clear colour or red.
    const glm::ivec2 top = Screen({0, 1, 0.25f});

    // Also with every compile and link issued ahead and polled until done, as a browser with
    // KHR_parallel_shader_compile is driven over frames (the polling only where the driver offers it).
    for (const auto& [threads, ahead] : {std::pair{0, false}, std::pair{2, false}, std::pair{0, true}}) {
        SCOPED_TRACE(std::to_string(threads) + " shared contexts" + (ahead ? ", issued ahead" : ""));
        // Each round starts with a device that has built nothing, or the programs of the round
        // before would hide the work of this one.
        FreshDevice();
        std::vector<std::unique_ptr<SharedGlContext>> contexts;
        for (int i = 0; i < threads; ++i)
            if (auto shared = s_gl->CreateShared()) contexts.push_back(std::move(shared));
        // A driver may refuse to share contexts, which is no fault of the code under test. A round
        // that asks for none passes this check.
        if (static_cast<int>(contexts.size()) != threads)
            GTEST_SKIP() << "the driver will not share contexts";
        LogCapture log;
        device->BeginWarmUp();
        // Clears do run while recording, which is why the clear colour can be read, but the draws
        // are only noted.
        const Picture recorded = frame();
        // Recorded, not drawn: the clear colour everywhere, the box too.
        EXPECT_NEAR(recorded.Mean(top.x, top.y, 1).b, 0.4f, 0.01f);
        EXPECT_LT(recorded.Mean(top.x, top.y, 1).r, 0.01f);
        // Nothing has been compiled yet, so the broken program cannot have been reported.
        EXPECT_EQ(log.Count("Shader compile error"), 0);
        if (ahead) {
            EXPECT_EQ(device->StartWarmUpBuilds(), 2) << "the lit and the broken program";
            EXPECT_EQ(device->StartWarmUpBuilds(), 0) << "each is issued once";
            if (GlDevice::OffersParallelCompile()) {
                int polls = 0;
                // The limit of 10000 polls, at least 1 ms each, turns a driver that never finishes
                // into a failed check instead of a hang.
                while (device->WarmUpBuildsPending() > 0 && polls < 10000) {
                    ++polls;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                EXPECT_EQ(device->WarmUpBuildsPending(), 0);
            }
        }
        // Two programs were recorded, but the broken one does not build, so the result and the
        // list of build times each count one.
        EXPECT_EQ(device->EndWarmUp(contexts), 1);
        EXPECT_FALSE(device->WarmingUp());
        EXPECT_EQ(log.Count("Shader compile error"), 1);
        EXPECT_EQ(log.Count("Bad.shader pass 'Broken'"), 1);
        ASSERT_EQ(device->ProgramBuildTimes().size(), 1u);
        // The four recorded draws of the lit program, two objects in two targets, come down to two
        // states, as the objects differ only in mesh and place.
        EXPECT_EQ(device->ProgramBuildTimes()[0].States, 2);
        EXPECT_NE(device->ProgramBuildTimes()[0].Label.find("pass 'Forward'"), std::string::npos);
        // Taken before the real frame, so that the checks after it can tell a late build from the
        // work of the warm-up.
        const int programs = device->CompiledProgramCount();
        const uint64_t draws = device->DrawsMade();

        const Picture drawn = frame();
        EXPECT_GT(drawn.Mean(top.x, top.y, 1).r, 0.6f);
        EXPECT_LT(drawn.Mean(top.x, top.y, 1).g, 0.2f);
        EXPECT_NEAR(drawn.Mean(W / 2, H - 3).b, 0.4f, 0.01f);  // the sky keeps the clear colour
        EXPECT_EQ(device->CompiledProgramCount(), programs);
        // Two objects in two targets make four draws; the full-screen draw with the broken program
        // is not counted.
        EXPECT_EQ(device->DrawsMade(), draws + 4);
        EXPECT_EQ(log.Count("Shader compile error"), 1);
        contexts.clear();
    }
}

// What the recorded picture does not show is drawn as samples at the warm-up: each takes the targets
// its pass's LightMode drew into, with its own mesh and material blending, so drawing it for real
// later needs no new translation. The device counts the draws in a state nothing translated: the
// glow without samples, and a LightMode the picture never drew (whose samples have no target).
TEST_F(GlRenderTest, SampleDrawsAtTheWarmUpPrimeTheStatesLaterDrawsUse) {
    const ShaderHandle lit = LoadShader("Lit.shader");
    const ShaderHandle unlit = LoadShader("Unlit.shader");
    // Builds a white shader with one pass and the given LightMode. The matrix names are not
    // declared in the source and must be supplied by the engine.
    const auto plain = [&](const char* pass, const char* lightMode, const char* file) {
        const ShaderHandle h = Shader::FromSource(
            std::string("#pass ") + pass + "\nTags { \"LightMode\"=\"" + lightMode +
                "\" }\n#vertex\nin vec3 a_Position;\n"
                "void main() { gl_Position = _MatrixVP * (OBJECT_TO_WORLD * vec4(a_Position, 1.0)); }\n"
                "#fragment\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n",
            file);
        shaders.push_back(h);
        return h;
    };
    const ShaderHandle elsewhere = plain("Other", "Elsewhere", "Elsewhere.shader");
    const ShaderHandle unprepared = plain("Forward", "Forward", "Unprepared.shader");
    ASSERT_TRUE(lit && unlit && elsewhere && unprepared);
    auto ground = std::make_shared<Material>(lit, "Ground");
    auto glow = std::make_shared<Material>(unlit, "Glow");
    // The blend factors come from the material, so the glow's state cannot be known from its
    // shader alone; it takes a draw with this very material.
    glow->SetFloat("_SrcBlend", static_cast<float>(BlendFactor::SrcAlpha));
    glow->SetFloat("_DstBlend", static_cast<float>(BlendFactor::One));
    glow->SetColor("_Color", {1.f, 0.5f, 0.f, 0.5f});
    const Renderer& plane = Add(Keep(Primitives::Plane(20.f)), ground, glm::mat4(1.f));
    const Renderer& box = Add(Keep(Primitives::Cube()), glow, glm::translate(glm::mat4(1.f), {0, 0.5f, 0}));
    const Renderer& marker = Add(Keep(Primitives::Cube()), std::make_shared<Material>(elsewhere, "Other"),
                                 glm::translate(glm::mat4(1.f), {2, 0.5f, 0}));
    // Its shader is deliberately not prepared below, so a sample draw that compiled missing
    // programs would raise the program count.
    const Renderer& stray = Add(Keep(Primitives::Cube()), std::make_shared<Material>(unprepared, "Stray"),
                                glm::translate(glm::mat4(1.f), {-2, 0.5f, 0}));
    camera.Position = {0, 3, -5};
    camera.Rotation = Math::EulerToQuaternion({25, 0, 0});
    const RenderTargetHandle hdr = Target({.Width = W, .Height = H, .Format = TextureFormat::RGBA16F});
    // The culling result is filled in by hand, so exactly the given renderers are offered and the
    // camera's view plays no part. The LightMode then picks those whose shader has a matching
    // pass.
    const auto draw = [&](std::vector<const Renderer*> shown, const char* lightMode) {
        CullingResults cull;
        cull.Success = true;
        cull.Camera = camera;
        cull.VisibleRenderers = std::move(shown);
        context->SetupCameraProperties(camera);
        CommandList cmd;
        cmd.SetRenderTarget(RenderTargetIdentifier(hdr));
        cmd.ClearRenderTarget(true, true, {0.f, 0.f, 0.f, 1.f});
        context->ExecuteCommandList(cmd);
        context->DrawRenderers(cull, DrawingSettings(ShaderTagId(lightMode), SortingCriteria::None),
                               FilteringSettings{});
        context->Submit();
    };

    for (const bool samples : {true, false}) {
        SCOPED_TRACE(samples ? "with sample draws" : "without sample draws");
        FreshDevice();
        device->BeginWarmUp();
        // Builds the programs of shaders that the recorded picture does not show. This leaves
        // their states open, which is the gap the sample draws are meant to fill.
        for (const ShaderHandle h : {unlit, elsewhere})
            for (const uint32_t variant : Shader::Get(h)->ReachableVariants(0, Shader::GlobalKeywords()))
                device->PrepareProgram(h, 0, variant);
        draw({&plane}, "Forward");  // the recorded picture shows only the ground
        const int programs = device->CompiledProgramCount();
        if (samples) {
            // Sample draws belong between BeginWarmUp and EndWarmUp, and after the recorded
            // picture, whose targets they take over for each LightMode.
            device->BeginSampleDraws();
            draw({&plane, &box, &marker, &stray}, "Forward");
            // The recorded picture never drew with this LightMode, so the marker's sample has no
            // target to take and its state stays unprimed.
            draw({&plane, &box, &marker, &stray}, "Elsewhere");
            device->EndSampleDraws();
        }
        EXPECT_EQ(device->CompiledProgramCount(), programs) << "a sample draw built a program of its own";
        device->EndWarmUp({});
        EXPECT_EQ(device->UnprimedDraws(), 0u);

        // Counted once per state: the second frame adds nothing.
        const uint64_t glow = samples ? 0u : 1u;
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            draw({&plane, &box}, "Forward");
            // The four readings over both frames are 0, 1, 1, 1 with samples and 1, 2, 2, 2
            // without. The step of one is the marker's first draw, which in the second frame
            // already lies behind.
            EXPECT_EQ(device->UnprimedDraws(), glow + (frame > 0 ? 1u : 0u));
            draw({&marker}, "Elsewhere");
            EXPECT_EQ(device->UnprimedDraws(), glow + 1u);
        }
        // The marker's state is the last one added in both rounds, so its shader's name has to be
        // in the final entry.
        ASSERT_FALSE(device->UnprimedStates().empty());
        EXPECT_NE(device->UnprimedStates().back().find("Elsewhere.shader"), std::string::npos)
            << device->UnprimedStates().back();
    }
}

// A PNG's pixels are dropped once the device has them; a new device (a renderer made again) reads
// the file once more and draws the same picture, and a file gone since is one error and no crash.
TEST_F(GlRenderTest, LoadedTexturesDropTheirPixelsAndANewDeviceReadsTheFileAgain) {
    const std::filesystem::path dir = std::filesystem::path(PELLOW_TEST_OUTPUT_DIR) / "gfx";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "reload-orange.png").string();
    // A single flat colour, so the result does not depend on filtering or on where the texture is
    // sampled.
    std::vector<uint8_t> orange(8 * 8 * 4);
    for (size_t i = 0; i < orange.size(); i += 4) {
        orange[i] = 240;
        orange[i + 1] = 140;
        orange[i + 2] = 20;
        orange[i + 3] = 255;
    }
    ASSERT_TRUE(WritePng(file, 8, 8, orange));
    const TextureHandle texture = Texture::LoadPng(file);
    // A failed load yields the shared placeholder texture rather than a null handle, so that is
    // what has to be ruled out.
    ASSERT_NE(texture, Texture::Missing());
    // Vertex ids 0, 1 and 2 give p = (0, 0), (2, 0) and (0, 2), hence corners (-1, -1), (3, -1)
    // and (-1, 3): one triangle that covers the whole screen without a vertex buffer.
    const ShaderHandle shader = Shader::FromSource(
        "#pass Show\nZTest Always\nCull Off\n#vertex\nvoid main() {\n"
        "    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
        "    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n}\n"
        "#fragment\nuniform sampler2D _MainTex;\nout vec4 c;\n"
        "void main() { c = texture(_MainTex, vec2(0.5)); }\n",
        "Show.shader");
    shaders.push_back(shader);
    Material m(shader);
    m.SetTexture("_MainTex", texture);
    auto draw = [&] {
        CommandList cmd;
        cmd.SetRenderTarget(RenderTargetIdentifier::CameraTarget());
        cmd.ClearRenderTarget(true, true, {0.f, 0.f, 0.f, 1.f});
        cmd.DrawFullScreenTriangle(m, 0);
        context->ExecuteCommandList(cmd);
        context->Submit();
        return Read({}).Mean(W / 2, H / 2);
    };
    auto fresh = [&] { FreshDevice(); };
    // Loading alone keeps the pixels; the first draw uploads them, and after that they are gone.
    EXPECT_TRUE(Texture::Get(texture)->IsReadable());
    const glm::vec4 first = draw();
    EXPECT_NEAR(first.r, 240.f / 255.f, 0.02f);
    EXPECT_NEAR(first.g, 140.f / 255.f, 0.02f);
    EXPECT_FALSE(Texture::Get(texture)->IsReadable());
    EXPECT_TRUE(Texture::Get(texture)->Pixels().empty());

    // The new device holds no textures and the pixels were dropped, so the next draw can only get
    // its colour from the file.
    fresh();
    const glm::vec4 again = draw();
    EXPECT_NEAR(again.r, first.r, 0.01f);
    EXPECT_NEAR(again.g, first.g, 0.01f);
    EXPECT_TRUE(Texture::Get(texture)->Pixels().empty()) << "dropped again after the new upload";

    // Removed before the new device draws, so the reload has nothing to read. The colour drawn
    // then is left unchecked; only the single log line matters.
    std::filesystem::remove(file);
    fresh();
    LogCapture log;
    draw();
    EXPECT_EQ(log.Count("reload-orange.png"), 1);
    // This handle is not among those that TearDown destroys, so the test releases it itself.
    Texture::Destroy(texture);
}

// A program linked once is kept as the driver's binary; a fresh device (the next start) loads it
// instead of compiling and draws the same; a damaged file is left aside and the program compiled.
TEST_F(GlRenderTest, ProgramBinariesAreCachedAndDamagedOnesRebuilt) {
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0) GTEST_SKIP() << "the driver offers no program binary formats";
    const std::filesystem::path dir = std::filesystem::path(PELLOW_TEST_OUTPUT_DIR) / "gfx" / "program-cache";
    // Entries from an earlier run would be loaded and spoil the check that the first build
    // compiles.
    std::filesystem::remove_all(dir);
    const ShaderHandle shader = Shader::FromSource(
        "#pass Fill\nZTest Always\nCull Off\n#vertex\nvoid main() {\n"
        "    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
        "    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n}\n"
        "#fragment\nuniform vec4 _Fill;\nout vec4 c;\nvoid main() { c = _Fill; }\n",
        "Fill.shader");
    shaders.push_back(shader);
    Material m(shader);
    m.SetVector("_Fill", {0.2f, 0.6f, 0.4f, 1.f});
    auto draw = [&] {
        CommandList cmd;
        cmd.SetRenderTarget(RenderTargetIdentifier::CameraTarget());
        cmd.DrawFullScreenTriangle(m, 0);
        context->ExecuteCommandList(cmd);
        context->Submit();
        return Read({}).Mean(W / 2, H / 2);
    };
    auto fresh = [&] { FreshDevice(dir); };
    auto files = [&] {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            out.push_back(e.path());
        return out;
    };

    fresh();
    // Building the program also writes its file at once, before a draw. The load count stays 0
    // because the folder was empty.
    EXPECT_TRUE(device->PrepareProgram(shader, 0, 0));
    EXPECT_EQ(device->CachedProgramLoads(), 0);
    ASSERT_EQ(files().size(), 1u);
    const glm::vec4 compiled = draw();
    EXPECT_NEAR(compiled.g, 0.6f, 0.02f);

    fresh();
    EXPECT_NEAR(draw().g, compiled.g, 0.01f);
    // The counter belongs to the device and starts again with each new one, so 1 means that this
    // device took the program from the file.
    EXPECT_EQ(device->CachedProgramLoads(), 1);

    // Both kinds of damage go to this one path, so the second round relies on the rebuilt program
    // having been stored under the same name.
    const std::filesystem::path file = files()[0];
    const auto damage = [&](const std::function<void(std::string&)>& how) {
        std::string bytes;
        {
            // The inner scope closes the file before it is opened again for writing.
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        how(bytes);
        // The stream is a temporary and is flushed and closed at the end of this statement, so the
        // next device finds the damaged bytes on disk.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    };
    // A torn write (half the file gone), and a binary whose bytes changed under an intact frame:
    // each is passed over with one line, the program built from source and stored whole again.
    const std::function<void(std::string&)> damages[] = {
        [](std::string& b) { b.resize(b.size() / 2); },
        [](std::string& b) {
            // Inverts the last 64 bytes and leaves the length as it was, so a size check alone
            // would not notice. The file must hold at least 64 bytes, or the unsigned subtraction
            // would wrap.
            for (size_t i = b.size() - 64; i < b.size(); ++i)
                b[i] = static_cast<char>(~b[i]);
        },
    };
    for (const auto& how : damages) {
        damage(how);
        LogCapture log;
        fresh();
        EXPECT_NEAR(draw().g, compiled.g, 0.01f);
        // The right picture with no cached load means that the program was compiled from source.
        EXPECT_EQ(device->CachedProgramLoads(), 0);
        EXPECT_EQ(log.Count("program cache"), 1);
        // A further device loads the file again, which shows that the rebuild replaced the damaged
        // entry and did not merely pass over it.
        fresh();
        draw();
        EXPECT_EQ(device->CachedProgramLoads(), 1);
    }
}

}  // namespace
}  // namespace Engine::Gfx
