/*
 * Checks what the render pipeline asks of the device by recording its calls on a null device and
 * comparing them, as lines of text, with the expected order of targets, copies and draws. The
 * fixture builds a small scene of ground, box, glass, label and sun. A test adjusts the pipeline
 * asset, creates a pipeline from it, renders a frame and then reads the trace together with the
 * global shader properties. Those globals outlive a frame, whereas the trace is cleared before
 * each RenderFrame. Post-processing is played by fakes that leave named draws in the trace and
 * keep the arguments they were given.
 */
#include "rendering/VizurEzarozed.h"

#include <cstring>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/gfx/NullDevice.h"
#include "engine/gfx/Texture.h"
#include "rendering/RavarUvorazavEdedu.h"
#include "tests/rendering/PipelineTrace.h"
#include "tests/rendering/RenderTestSupport.h"

namespace Tessel::Rendering {
namespace {

using namespace Engine::Gfx;
using namespace Testing;

// A stand-in post-processing module that leaves marks in the device trace: one full-screen draw of
// "PostOpaque" between the opaque and transparent draws, and the composite "PostFinal" onto the
// camera target.
class FakeStage : public IPostProcessStage {
public:
    // Both materials use the same shader, so their names alone tell the two draws apart in the
    // trace.
    explicit FakeStage(ShaderHandle blit) : _opaque(blit, "PostOpaque"), _final(blit, "PostFinal") {}
    // Sets no render target of its own: the draw lands on whatever the pipeline has bound at that
    // point.
    void RenderOpaquePostProcess(RenderContext& context, const CameraView&, glm::ivec2) override {
        _cmd.DrawFullScreenTriangle(_opaque, 0);
        context.ExecuteCommandList(_cmd);
        // The list is a member shared with Render and later frames, so commands left in it would
        // be run again with the next batch.
        _cmd.Clear();
    }
    void Render(RenderContext& context, bool useHdr, const CameraView&, glm::ivec2 size,
                int sourceId) override {
        SourceId = sourceId;
        UseHdr = useHdr;
        Size = size;
        // The old colour need not be loaded because the full-screen triangle that follows covers
        // it.
        _cmd.SetRenderTarget(RenderTargetIdentifier::CameraTarget(), LoadAction::DontCare,
                             StoreAction::Store);
        _cmd.DrawFullScreenTriangle(_final, 0);
        context.ExecuteCommandList(_cmd);
        _cmd.Clear();
    }
    // Only raises a flag. The object itself has to outlive this call, since the test reads the
    // flag after disposing of the pipeline.
    void Dispose() override { Disposed = true; }

    int SourceId = -1;
    bool UseHdr = false;
    glm::ivec2 Size{0};
    bool Disposed = false;

private:
    Material _opaque, _final;
    CommandList _cmd;
};

// Hands the pipeline whatever textures and fog flag the test has put in its public fields, and
// remembers the stage it created.
class FakeSetup : public IPostProcessSetup {
public:
    explicit FakeSetup(ShaderHandle blit) : _blit(blit) {}
    TextureHandle EnvironmentTexture() const override { return Environment; }
    TextureHandle PuddleNoise() const override { return Puddles; }
    TextureHandle GroundMap() const override { return Ground; }
    bool HasGlobalFog() const override { return GlobalFog; }
    // The caller owns the stage. Stage is a borrowed pointer that dangles once the owner lets go,
    // and a second call overwrites it.
    std::unique_ptr<IPostProcessStage> CreateStage() override {
        auto stage = std::make_unique<FakeStage>(_blit);
        Stage = stage.get();
        return stage;
    }

    TextureHandle Environment, Puddles, Ground;
    bool GlobalFog = false;
    FakeStage* Stage = nullptr;

private:
    ShaderHandle _blit;
};

// Fixture with one object for each kind of draw whose order matters: opaque, transparent and world
// label, plus sky and sun.
class VizurEzarozedTest : public ::testing::Test {
protected:
    void SetUp() override {
        asset._defaultBlit = Engine::EngineShaders::Load("world/Blit.shader");
        ASSERT_TRUE(asset._defaultBlit);
        // The skybox is a global setting, not part of the scene, so it stays set after a test
        // until the next SetUp replaces it.
        RenderSettings::Skybox() =
            std::make_shared<Material>(Engine::EngineShaders::Load("world/Sky.shader"), "Sky");
        scene
            .Add(scene.Keep(Primitives::Plane(20.f)), TestScene::WorldMaterial("world/Ground.shader"),
                 glm::mat4(1.f))
            .ShadowCasting = ShadowCastingMode::Off;
        box = TestScene::WorldMaterial("world/Lit.shader");
        // WorldMaterial names a material after its shader, so without this the box and the glass
        // would both appear in the trace as world/Lit.shader.
        box->SetName("Box");
        scene.AddBox(box, {0, 0.5f, 2}, glm::vec3(1.f));
        glass = TestScene::WorldMaterial("world/Lit.shader");
        glass->SetName("Glass");
        glass->SetRenderQueue(RenderQueue::Transparent);
        scene.AddBox(glass, {1.5f, 0.5f, 2}, glm::vec3(0.5f));
        label = TestScene::WorldMaterial("world/WorldLabel.shader");
        label->SetName("Label");
        scene.AddBox(label, {-1.5f, 1.5f, 2}, glm::vec3(0.3f));
        // The pointer survives further lights being added, because the vector holds unique_ptrs,
        // but it dangles once scene.Lights is cleared.
        sun = &scene.AddSun({50, 30, 0}, {1.f, 0.9f, 0.8f, 1.f});

        // Seen from height 3 and 8 units away, the box centre at height 0.5 lies about 17 degrees
        // below the horizontal. With the camera pitched down 25 degrees, that is some 8 degrees
        // above the middle of the picture.
        camera.Position = {0, 3, -6};
        camera.Rotation = Engine::Math::EulerToQuaternion({25, 0, 0});
        camera.Rect = {0, 0, 320, 240};
        camera.NearClip = 0.1f;
        camera.FarClip = 60.f;
    }

    // Clearing the calls first keeps the trace to this one frame. The span refers to the fixture's
    // own camera, so a change to it counts from the next call.
    std::vector<std::string> RenderFrame(VizurEzarozed& pipeline) {
        device.ClearCalls();
        pipeline.Render(context, std::span(&camera, 1));
        return Trace(device);
    }
    static TextureBinding Global(const char* name) {
        return Shader::Globals().GetTexture(Shader::PropertyToID(name));
    }
    static float GlobalFloat(const char* name) {
        return Shader::Globals().GetFloat(Shader::PropertyToID(name));
    }
    // A property that is unset or holds another type gives an empty vector, so check the size
    // before indexing the result.
    static std::vector<glm::vec4> GlobalVectors(const char* name) {
        const PropertyValue* v = Shader::Globals().Find(Shader::PropertyToID(name));
        return v && std::holds_alternative<std::vector<glm::vec4>>(*v) ? std::get<std::vector<glm::vec4>>(*v)
                                                                       : std::vector<glm::vec4>{};
    }

    // Order matters here: the scene's constructor sets the shader root before anything loads a
    // shader, and the device must exist before the context built on it. Destruction runs the other
    // way, so the scene goes last.
    TestScene scene;
    NullDevice device{{320, 240}};
    RenderContext context{device};
    RavarUvorazavEdedu asset;
    CameraView camera;
    std::shared_ptr<Material> box, glass, label;
    LightSource* sun = nullptr;
};

TEST_F(VizurEzarozedTest, WithoutCopiesOrPostTheWorldGoesStraightIntoTheCameraTarget) {
    auto pipeline = asset.CreatePipeline();
    const auto trace = RenderFrame(*pipeline);

    // A target line gives colour, then depth, each with its load action. The expected lines need
    // not be neighbours in the trace.
    EXPECT_TRUE(InOrder(trace, {"target camera:D/camera:D", "clear", "draw Box#0", "draw Sky#0",
                                "draw Glass#0", "draw Label#0"}))
        << Join(trace);
    // InOrder can't show that something is absent, so each line is searched for the intermediate
    // buffer and the blit.
    for (const std::string& line : trace) {
        EXPECT_EQ(line.find("_CameraColorAttachment"), std::string::npos) << line;
        EXPECT_EQ(line.find("Hidden/Blit"), std::string::npos) << line;
    }
    // Shaders sampling the copies read the 0.5 grey stand-in.
    const TextureHandle white = pipeline->WhiteTexture();
    EXPECT_EQ(Global("_CameraColorTexture").Texture, white);
    EXPECT_EQ(Global("_CameraDepthTexture").Texture, white);
    ASSERT_NE(Texture::Get(white), nullptr);
    EXPECT_EQ(Texture::Get(white)->Name(), "Missing");
    // One texel, at 128 / 255 or about 0.502 in all four channels, so alpha is half as well and
    // not one.
    EXPECT_EQ(Texture::Get(white)->Pixels(), (std::vector<uint8_t>{128, 128, 128, 128}));

    pipeline->Dispose();
    // The pipeline owns this texture: after Dispose the handle no longer resolves.
    EXPECT_EQ(Texture::Get(white), nullptr);
}

TEST_F(VizurEzarozedTest, OnlyCopyingDepthRendersIntoIntermediateBuffersAndCompositesWithDrawFinal) {
    asset._cameraSettings._copyDepthAttachment = true;
    auto pipeline = asset.CreatePipeline();
    const auto trace = RenderFrame(*pipeline);

    // The depth copy falls between the opaque and transparent draws, so it holds the box but not
    // the glass. The label comes after the composite and goes straight onto the camera target.
    EXPECT_TRUE(
        InOrder(trace, {"target _CameraColorAttachment:D/_CameraDepthAttachment:D", "clear", "draw Box#0",
                        "copy _CameraDepthAttachment->_CameraDepthTexture", "draw Glass#0",
                        "target camera:D/camera:C", "draw Hidden/Blit#0", "draw Label#0"}))
        << Join(trace);
    // IndexOf gives -1 for a line that is not in the trace.
    EXPECT_EQ(IndexOf(trace, "copy _CameraColorAttachment->_CameraColorTexture"), -1);
    EXPECT_EQ(Global("_CameraColorTexture").Texture, pipeline->WhiteTexture());
    // The copy is a render target, so it is found through the binding's Target; the grey texture
    // is found through Texture.
    const RenderTarget* depthCopy = RenderTarget::Get(Global("_CameraDepthTexture").Target);
    ASSERT_NE(depthCopy, nullptr);
    EXPECT_EQ(depthCopy->Desc().Format, TextureFormat::Depth32F);
    // The composite's blend factors are back to one and zero afterwards.
    EXPECT_EQ(GlobalFloat("_CameraSrcBlend"), 1.f);
    EXPECT_EQ(GlobalFloat("_CameraDstBlend"), 0.f);
}

TEST_F(VizurEzarozedTest, WithoutDirectCopiesTheCopiesAreDrawnAndTheWorldBuffersRebound) {
    device.MutableCaps().CopyTextureSupport = false;
    asset._cameraSettings._copyColorAttachment = true;
    asset._cameraSettings._copyDepthAttachment = true;
    auto pipeline = asset.CreatePipeline();
    const auto trace = RenderFrame(*pipeline);

    // Blit pass 0 draws the colour copy and pass 1 the depth copy, into a target without colour
    // (the dash). Drawing them changes the bound target, so the world buffers are bound again with
    // L, which loads their contents; otherwise the opaque picture would be lost before the glass
    // is drawn.
    EXPECT_TRUE(InOrder(trace, {"draw Box#0", "target _CameraColorTexture:D/-", "draw Hidden/Blit#0",
                                "target -/_CameraDepthTexture:D", "draw Hidden/Blit#1",
                                "target _CameraColorAttachment:L/_CameraDepthAttachment:L", "draw Glass#0",
                                "target camera:D/camera:C", "draw Hidden/Blit#0"}))
        << Join(trace);
    EXPECT_EQ(device.CountOf(NullDevice::CallKind::Copy), 0);
}

TEST_F(VizurEzarozedTest, OnlyTheFirstDirectionalLightIsUsed) {
    auto pipeline = asset.CreatePipeline();
    // Moves the clock off zero; at zero the _Time check below would compare nothing but zeros.
    Engine::Time::Advance(2.f);
    const auto alone = RenderFrame(*pipeline);
    const auto colors = GlobalVectors("_DirectionalLightColors");
    const auto directions = GlobalVectors("_DirectionalLightDirectionsAndMasks");
    const auto shadows = GlobalVectors("_DirectionalLightShadowData");

    EXPECT_EQ(GlobalFloat("_DirectionalLightCount"), 1.f);
    ASSERT_EQ(colors.size(), 1u);
    EXPECT_EQ(colors[0], sun->FinalColor());
    ASSERT_EQ(directions.size(), 1u);
    // The shader gets the direction towards the light, the opposite of the way it shines.
    const glm::vec3 towardsSun = -sun->Forward();
    EXPECT_NEAR(glm::distance(glm::vec3(directions[0]), towardsSun), 0.f, 1e-5f);
    uint32_t mask = 0;
    // The mask travels as raw bits in a float, so it must be copied and not converted: a mask of 1
    // is a tiny float that would convert to 0.
    std::memcpy(&mask, &directions[0].w, sizeof mask);
    EXPECT_EQ(mask, sun->RenderingLayerMask);
    EXPECT_EQ(Shader::Globals().GetVector(Shader::PropertyToID("_CameraBufferSize")),
              glm::vec4(1.f / 320.f, 1.f / 240.f, 320.f, 240.f));
    const float t = Engine::Time::GameTime();
    // At t = 2 this is (0.1, 2, 4, 6).
    EXPECT_EQ(Shader::Globals().GetVector(Shader::PropertyToID("_Time")),
              glm::vec4(t / 20.f, t, 2 * t, 3 * t));

    // A second sun, brighter and shadowed too, and a point light change nothing.
    LightSource& second = scene.AddSun({80, -60, 0}, {3.f, 0.f, 0.f, 1.f});
    second.ShadowStrength = 1.f;
    scene.Lights.push_back(std::make_unique<LightSource>());
    scene.Lights.back()->Kind = LightType::Point;
    const auto both = RenderFrame(*pipeline);
    // Comparing whole traces also rules out extra shadow draws for the added lights.
    EXPECT_EQ(both, alone);
    EXPECT_EQ(GlobalFloat("_DirectionalLightCount"), 1.f);
    EXPECT_EQ(GlobalVectors("_DirectionalLightColors"), colors);
    EXPECT_EQ(GlobalVectors("_DirectionalLightDirectionsAndMasks"), directions);
    EXPECT_EQ(GlobalVectors("_DirectionalLightShadowData"), shadows);
}

TEST_F(VizurEzarozedTest, WithoutALightTheWorldDrawsUnlitAndUnshadowed) {
    // This destroys the sun, so the fixture's sun pointer must not be used from here on.
    scene.Lights.clear();
    auto pipeline = asset.CreatePipeline();
    const auto trace = RenderFrame(*pipeline);
    EXPECT_EQ(GlobalFloat("_DirectionalLightCount"), 0.f);
    EXPECT_EQ(GlobalFloat("_CascadeCount"), 0.f);
    EXPECT_NE(IndexOf(trace, "draw Box#0"), -1);
}

TEST_F(VizurEzarozedTest, ShadowCullingDistanceNeverExceedsTheFarClip) {
    struct Case {
        float Far, MaxDistance, Expected;
    };
    // The expected value is the smaller of the two distances: a far clip of 20 cuts 30 down to 20,
    // while a far clip of 100 leaves 30 and 12 as they are.
    for (const Case c : {Case{20.f, 30.f, 20.f}, Case{100.f, 30.f, 30.f}, Case{100.f, 12.f, 12.f}}) {
        auto pipeline = asset.CreatePipeline();
        camera.FarClip = c.Far;
        // The asset is read by reference: the camera follow's per-frame call takes effect at once.
        asset.SetShadowDistance(c.MaxDistance);
        RenderFrame(*pipeline);
        EXPECT_FLOAT_EQ(pipeline->CullingResults().ShadowDistance, c.Expected) << "far " << c.Far;
    }
}

TEST_F(VizurEzarozedTest, ACameraThatCannotBeCulledIsSkippedWithOneLogLine) {
    auto pipeline = asset.CreatePipeline();
    CameraView broken = camera;
    // An empty rectangle makes culling fail. The broken camera comes first, to show that the loop
    // carries on to the next one.
    broken.Rect = {0, 0, 0, 0};
    const CameraView cameras[] = {broken, camera};
    Engine::LogCapture log;
    pipeline->Render(context, cameras);
    EXPECT_EQ(log.Count("Can't get culling params"), 1);
    const auto trace = Trace(device);
    // Two cameras were passed but the box is drawn once, so the broken one drew nothing of it.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "draw Box#0"), 1);
}

TEST_F(VizurEzarozedTest, WorldUiIsDrawnLastOnEveryPath) {
    // Text sits in the transparent queue; it must be drawn like any other world-UI material.
    auto text = TestScene::WorldMaterial("world/WorldLabel.shader");
    text->SetName("Text");
    text->SetRenderQueue(RenderQueue::Transparent + 10);
    scene.AddBox(text, {-1.5f, 2.5f, 2}, glm::vec3(0.3f));
    FakeSetup post(asset._defaultBlit);
    struct Case {
        const char* Name;
        bool CopyColor;
        bool Post;
    };
    for (const Case c :
         {Case{"direct", false, false}, Case{"copy", true, false}, Case{"post", false, true}}) {
        asset._cameraSettings._copyColorAttachment = c.CopyColor;
        // The setup lives on the stack, hence the deleter that does nothing. It is declared before
        // the pipelines and so outlives them.
        asset._postProcessing =
            c.Post ? std::shared_ptr<IPostProcessSetup>(&post, [](IPostProcessSetup*) {}) : nullptr;
        // The post stage is made along with the pipeline, so a changed setup needs a new one.
        auto pipeline = asset.CreatePipeline();
        const auto trace = RenderFrame(*pipeline);
        const int labelAt = IndexOf(trace, "draw Label#0"), textAt = IndexOf(trace, "draw Text#0");
        ASSERT_GE(labelAt, 0) << c.Name << "\n" << Join(trace);
        ASSERT_GE(textAt, 0) << c.Name;
        int lastOther = -1;
        // Finds the last draw that is neither the label nor the text. Only their first draws are
        // left out, so a repeated one counts as another draw and fails the check.
        for (int i = 0; i < static_cast<int>(trace.size()); ++i)
            if (trace[i].rfind("draw ", 0) == 0 && i != labelAt && i != textAt) lastOther = i;
        EXPECT_LT(lastOther, std::min(labelAt, textAt)) << c.Name << "\n" << Join(trace);
    }
}

TEST_F(VizurEzarozedTest, PostProcessingRunsBetweenTheDrawsAndComposites) {
    FakeSetup post(asset._defaultBlit);
    // The missing texture belongs to the engine and is not destroyed at the end, unlike the two
    // created here.
    post.Environment = Texture::Missing();
    post.Puddles = Texture::Create({.Name = "Puddles"});
    post.Ground = Texture::Create({.Name = "GroundMap"});
    asset._cameraSettings._useHdr = true;
    asset._postProcessing = std::shared_ptr<IPostProcessSetup>(&post, [](IPostProcessSetup*) {});
    auto pipeline = asset.CreatePipeline();
    ASSERT_NE(post.Stage, nullptr);
    auto trace = RenderFrame(*pipeline);

    EXPECT_TRUE(InOrder(
        trace, {"target _CameraColorAttachment:D/_CameraDepthAttachment:D", "draw Box#0", "draw Sky#0",
                "draw PostOpaque#0", "draw Glass#0", "draw PostFinal#0", "draw Label#0"}))
        << Join(trace);
    EXPECT_EQ(IndexOf(trace, "draw Hidden/Blit#0"), -1);  // the post pass composites, not the pipeline
    // The stage is told its source by property id, not by handle.
    EXPECT_EQ(post.Stage->SourceId, Shader::PropertyToID("_CameraColorAttachment"));
    EXPECT_TRUE(post.Stage->UseHdr);
    EXPECT_EQ(post.Stage->Size, glm::ivec2(320, 240));
    EXPECT_EQ(Global("ZovurUvirivazuzuVor").Texture, post.Environment);
    EXPECT_EQ(Global("VevedAdozovIdi").Texture, post.Puddles);
    EXPECT_EQ(Global("ZevarIvodurIvu").Texture, post.Ground);

    // A global fog paints the background from the world's depth copy instead of the sky; without
    // that copy it cannot, and the sky is drawn.
    post.GlobalFog = true;
    trace = RenderFrame(*pipeline);
    EXPECT_NE(IndexOf(trace, "draw Sky#0"), -1) << Join(trace);
    // The same pipeline picks this up on its next frame, since it reads the asset by reference.
    asset._cameraSettings._copyDepthAttachment = true;
    trace = RenderFrame(*pipeline);
    EXPECT_EQ(IndexOf(trace, "draw Sky#0"), -1) << Join(trace);
    EXPECT_NE(IndexOf(trace, "draw PostOpaque#0"), -1);

    pipeline->Dispose();
    EXPECT_TRUE(post.Stage->Disposed);
    Texture::Destroy(post.Puddles);
    Texture::Destroy(post.Ground);
}

}  // namespace
}  // namespace Tessel::Rendering
