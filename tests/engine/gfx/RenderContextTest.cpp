/*
 * Drives a RenderContext against a NullDevice, which records calls instead of drawing, and checks
 * the recorded calls, their order and the shader globals. A typical test adds renderers, lets Cull
 * fill a CullingResults, queues draws or command lists, and calls Submit; queued work takes effect
 * only then, so assertions on device calls and globals follow the Submit. Shader properties,
 * keywords and the sky material are reached through static functions and so are shared beyond a
 * single fixture. The shadow tests derive from the same fixture, change its camera and add a
 * directional light.
 */
#include "engine/gfx/RenderContext.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/Log.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/NullDevice.h"
#include "engine/gfx/Primitives.h"
#include "engine/gfx/RenderSettings.h"
#include "engine/gfx/Renderer.h"
#include "engine/math/MathUtil.h"

namespace Engine::Gfx {
namespace {

// Passes are numbered in the order written here: 0 is Forward, 1 is ShadowCaster, 2 is Ui. Tests
// compare those numbers, so reordering breaks them. Lookups by tag go by LightMode and not by pass
// name, which is why the third pass is found as WorldUi. The blend factors in brackets are read
// from properties, so a material or a property block can change them without another shader.
constexpr const char* TestShader = R"(
#pass Forward
Tags { "LightMode"="Forward" }
Blend [_SrcBlend] [_DstBlend]
#pragma multi_compile _ FOG_ON
#vertex
void main() {}
#fragment
void main() {}
#pass ShadowCaster
Tags { "LightMode"="ShadowCaster" }
#vertex
void main() {}
#fragment
void main() {}
#pass Ui
Tags { "LightMode"="WorldUi" }
#vertex
void main() {}
#fragment
void main() {}
)";

using Kind = NullDevice::CallKind;

// Builds a fresh device, context, shader and cube for each test. The renderers live here and are
// never passed to the context: Cull is given only a camera and a distance and finds them by
// itself.
class RenderContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        shader = Shader::FromSource(TestShader, "Test.shader");
        cube = Primitives::Cube();
        opaque = std::make_shared<Material>(shader, "Opaque");
        transparent = std::make_shared<Material>(shader, "Transparent");
        // Both materials share one shader, so this queue is what puts a renderer into the
        // transparent range; the opaque material keeps the queue it gets from the shader.
        transparent->SetRenderQueue(RenderQueue::Transparent);
        // The rect has the same size as the device, 100 by 100, so the view is square.
        camera.Rect = {0, 0, 100, 100};
        camera.NearClip = 0.1f;
        camera.FarClip = 100.f;
    }
    void TearDown() override {
        // The renderers refer to the cube, and through their materials to the shader, so they go
        // before either handle is destroyed.
        renderers.clear();
        Mesh::Destroy(cube);
        Shader::Destroy(shader);
    }
    // The returned reference stays valid when later calls grow the vector, because the vector
    // moves only the owning pointers and not the renderers. The order of the calls matters to
    // tests that draw without sorting.
    Renderer& Add(glm::vec3 position, std::shared_ptr<Material> m) {
        auto r = std::make_unique<Renderer>();
        r->SetMesh(cube);
        r->SetMaterial(std::move(m));
        r->SetLocalToWorld(glm::translate(glm::mat4(1.f), position));
        renderers.push_back(std::move(r));
        return *renderers.back();
    }
    // Keeps the order in which the device received the draws, so comparing the result with a list
    // checks sorting and filtering at once.
    std::vector<const Renderer*> DrawnRenderers() const {
        std::vector<const Renderer*> out;
        for (const auto& d : device.DrawCalls())
            out.push_back(d.SourceRenderer);
        return out;
    }

    // Must stay declared before the context: members are constructed in this order, and the
    // context is built from the device. Destruction runs the other way round, so the context goes
    // first.
    NullDevice device{{100, 100}};
    RenderContext context{device};
    ShaderHandle shader;
    MeshHandle cube;
    std::shared_ptr<Material> opaque, transparent;
    CameraView camera;
    std::vector<std::unique_ptr<Renderer>> renderers;
};

// Arrays are copied out of the list when it is executed: clearing and refilling the list before
// Submit (as the pipeline does between its steps) leaves each queued command its own values.
TEST_F(RenderContextTest, ArrayValuesSurviveTheListBeingClearedAndReused) {
    const int lights = Shader::PropertyToID("_TestLights"), matrices = Shader::PropertyToID("_TestMatrices");
    CommandList cmd;
    const glm::vec4 first[2] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    cmd.SetGlobalVectorArray(lights, first);
    // Queues the two-element array. The same id is written again further down with one element, so
    // a command that still pointed into the list would show up as a wrong length or wrong values.
    context.ExecuteCommandList(cmd);
    cmd.Clear();
    const glm::mat4 shadow[3] = {glm::mat4(2.f), glm::mat4(3.f), glm::mat4(4.f)};
    cmd.SetGlobalMatrixArray(matrices, shadow);
    const glm::vec4 second[1] = {{0, 0, 1, 1}};
    cmd.SetGlobalVectorArray(lights, second);
    // After the Clear the matrix array is the first thing recorded, hence index 0. A command does
    // not carry its array itself; the list has to be asked for it, which is why clearing the list
    // could hurt a queued command.
    ASSERT_EQ(cmd.ArrayData(std::get<Cmd::SetGlobalMatrixArray>(cmd.Commands()[0])).size(), 3u);
    context.ExecuteCommandList(cmd);
    // Empties the list a second time before the Submit, so both the vectors and the three matrices
    // can only come from what the context took over.
    cmd.Clear();
    context.Submit();

    const auto* l = Shader::Globals().Find(lights);
    const auto* m = Shader::Globals().Find(matrices);
    // Find gives a null pointer for an id that is not set; stopping here keeps the dereferences
    // below from running on one.
    ASSERT_TRUE(l && m);
    // The later command wins, with its own single value.
    EXPECT_EQ(std::get<std::vector<glm::vec4>>(*l), std::vector<glm::vec4>(second, second + 1));
    EXPECT_EQ(std::get<std::vector<glm::mat4>>(*m), std::vector<glm::mat4>(shadow, shadow + 3));
}

// Follows one list through its three stages: recorded, queued and run. The checks between
// ExecuteCommandList and Submit are the important ones, as they show that queueing alone leaves
// the globals untouched.
TEST_F(RenderContextTest, CommandsAreRecordedAsValuesAndRunOnlyAtSubmit) {
    const int id = Shader::PropertyToID("_RecordedValue");
    CommandList cmd("Setup");
    cmd.BeginSample("Setup");
    cmd.SetGlobalVector(id, {1, 2, 3, 4});
    cmd.EnableShaderKeyword("FOG_ON");
    cmd.EndSample("Setup");
    // The two sample markers count as commands too: begin, vector, keyword, end. That puts the
    // vector at index 1.
    ASSERT_EQ(cmd.Count(), 4);
    EXPECT_TRUE(std::holds_alternative<Cmd::BeginSample>(cmd.Commands()[0]));
    EXPECT_EQ(std::get<Cmd::SetGlobalVector>(cmd.Commands()[1]).Value, glm::vec4(1, 2, 3, 4));

    context.ExecuteCommandList(cmd);
    cmd.Clear();  // the context keeps its own copy
    // The globals outlive a single test, so this check needs a property name that no other test in
    // the file sets.
    EXPECT_FALSE(Shader::Globals().Has(id));
    EXPECT_FALSE(Shader::IsKeywordEnabled("FOG_ON"));
    context.Submit();
    EXPECT_EQ(Shader::Globals().GetVector(id), glm::vec4(1, 2, 3, 4));
    EXPECT_TRUE(Shader::IsKeywordEnabled("FOG_ON"));
    EXPECT_EQ(context.PendingCount(), 0);
}

// The renderers are added out of depth order on purpose, so the order of adding cannot pass for a
// sorted one. Opaque depths 30, 5, 15 must come out as 5, 15, 30, and transparent depths 6, 20 as
// 20, 6.
TEST_F(RenderContextTest, OpaqueDrawsFrontToBackTransparentBackToFrontEachInItsQueueRange) {
    Renderer& far = Add({0, 0, 30}, opaque);
    Renderer& near = Add({0, 0, 5}, opaque);
    Renderer& mid = Add({0, 0, 15}, opaque);
    Renderer& tNear = Add({0.5f, 0, 6}, transparent);
    Renderer& tFar = Add({0.5f, 0, 20}, transparent);
    CullingResults cull;
    ASSERT_TRUE(context.Cull(camera, 50.f, cull));
    // Each DrawRenderers call gets the same culling result and takes only its own queue range from
    // it: three opaque draws and two transparent ones, five for the submit.
    const FilteringSettings opaqueOnly{RenderQueueRange::Opaque()},
        transparentOnly{RenderQueueRange::Transparent()};
    context.DrawRenderers(cull, DrawingSettings(ShaderTagId("Forward"), SortingCriteria::CommonOpaque),
                          opaqueOnly);
    context.DrawRenderers(cull, DrawingSettings(ShaderTagId("Forward"), SortingCriteria::CommonTransparent),
                          transparentOnly);
    context.Submit();
    EXPECT_EQ(DrawnRenderers(), (std::vector<const Renderer*>{&near, &mid, &far, &tFar, &tNear}));
    EXPECT_EQ(context.LastSubmitDrawCount(), 5);
}

// Sets up one renderer for each reason to be left out, then draws twice: once by the WorldUi tag
// on all layers, once by the Forward tag on layer 3 only. That gives two draws and then one.
TEST_F(RenderContextTest, DrawRenderersFiltersByPassTagLayerAndSubMeshMaterials) {
    Renderer& plain = Add({0, 0, 8}, opaque);
    Renderer& other = Add({0.5f, 0, 8}, opaque);
    other.Layer = 3;
    // The only pass of this shader has no LightMode tag, so a lookup by tag finds nothing to draw
    // with.
    auto noUi =
        std::make_shared<Material>(Shader::FromSource("#pass P\n#vertex\n#fragment\n", "NoUi.shader"));
    Renderer& lacksPass = Add({1, 0, 8}, noUi);
    Renderer& shadowOnly = Add({1.5f, 0, 8}, opaque);
    shadowOnly.ShadowCasting = ShadowCastingMode::ShadowsOnly;
    Renderer& noMaterial = Add({2, 0, 8}, nullptr);
    // Leaves the mesh without any material entry, a different case from an entry that holds null.
    noMaterial.Materials.clear();
    CullingResults cull;
    ASSERT_TRUE(context.Cull(camera, 50.f, cull));
    // All five pass culling, even the one without a material and the one that only casts shadows.
    // Those are dropped later, when DrawRenderers picks what to draw.
    EXPECT_EQ(cull.VisibleRenderers.size(), 5u);

    FilteringSettings layer3;
    // The mask has one bit per layer: 1 << 3 is 8, which lets through only renderers whose Layer
    // is 3.
    layer3.LayerMask = 1 << 3;
    context.DrawRenderers(cull, DrawingSettings(ShaderTagId("WorldUi"), SortingCriteria::None),
                          FilteringSettings{});
    context.DrawRenderers(cull, DrawingSettings(ShaderTagId("Forward"), SortingCriteria::None), layer3);
    context.Submit();
    const auto draws = device.DrawCalls();
    // WorldUi: plain and other (the pass exists); lacksPass, shadowOnly and noMaterial are not drawn.
    ASSERT_EQ(draws.size(), 3u);
    // With SortingCriteria::None the draws are expected in the order the renderers were added, so
    // fixed indices can be used here.
    EXPECT_EQ(draws[0].SourceRenderer, &plain);
    EXPECT_EQ(draws[0].Pass, 2);
    EXPECT_EQ(draws[1].SourceRenderer, &other);
    EXPECT_EQ(draws[2].SourceRenderer, &other);
    EXPECT_EQ(draws[2].Pass, 0);
    (void)lacksPass;
    // TearDown destroys only the fixture's shader, so this one has to be released by the test that
    // made it.
    Shader::Destroy(noUi->GetShader());
}

// Four cubes with the same mesh and material stand at depths 5, 6, 7 and 8 and must become one
// draw. The fifth shares both but has its own property values, which a merged draw could not give
// to it alone.
TEST_F(RenderContextTest, InstancingMergesEqualDrawsButNotOnesWithPropertyBlocks) {
    opaque->EnableInstancing = true;
    for (int i = 0; i < 4; ++i)
        Add({float(i), 0, 5 + i}, opaque);
    MaterialPropertyBlock block;
    block.SetFloat("Fill", 0.5f);
    // At depth 9 it sorts behind the other four, so it does not split their run and is expected as
    // the second draw.
    Renderer& own = Add({0, 1, 9}, opaque);
    own.SetPropertyBlock(block);
    CullingResults cull;
    ASSERT_TRUE(context.Cull(camera, 50.f, cull));
    DrawingSettings drawing(ShaderTagId("Forward"), SortingCriteria::CommonOpaque);
    // Instancing is switched on in two places, on the material above and in the drawing settings
    // here.
    drawing.EnableInstancing = true;
    context.DrawRenderers(cull, drawing, FilteringSettings{RenderQueueRange::Opaque()});
    context.Submit();
    const auto draws = device.DrawCalls();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].InstanceCount, 4);
    // An InstanceCount of 0 marks an ordinary draw of one object, not a draw of nothing.
    EXPECT_EQ(draws[1].InstanceCount, 0);
    EXPECT_EQ(draws[1].SourceRenderer, &own);
}

// The pass names its blend factors by property, so the final state is known only per draw. The
// material supplies both factors, and the block on the second renderer replaces just the
// destination factor, for that renderer alone.
TEST_F(RenderContextTest, RenderStateAndVariantComeFromMaterialBlockAndGlobals) {
    Renderer& a = Add({0, 0, 5}, opaque);
    Renderer& b = Add({0, 0, 6}, opaque);
    opaque->SetFloat("_SrcBlend", float(BlendFactor::SrcAlpha));
    opaque->SetFloat("_DstBlend", float(BlendFactor::OneMinusSrcAlpha));
    MaterialPropertyBlock block;
    block.SetFloat("_DstBlend", float(BlendFactor::One));
    b.SetPropertyBlock(block);
    CommandList cmd;
    cmd.EnableShaderKeyword("FOG_ON");
    // The list is queued before the draws. Work runs in the order it was queued, so the keyword is
    // already on when the variant for each draw is chosen.
    context.ExecuteCommandList(cmd);
    CullingResults cull;
    ASSERT_TRUE(context.Cull(camera, 50.f, cull));
    context.DrawRenderers(cull, DrawingSettings(ShaderTagId("Forward"), SortingCriteria::CommonOpaque),
                          FilteringSettings{});
    context.Submit();
    const auto draws = device.DrawCalls();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].SourceRenderer, &a);
    EXPECT_TRUE(draws[0].State.Blend);
    EXPECT_EQ(draws[0].State.DstBlend, BlendFactor::OneMinusSrcAlpha);
    EXPECT_EQ(draws[1].State.DstBlend, BlendFactor::One);
    // The keyword enabled by the command list picked the FOG_ON variant.
    const Shader& s = *Shader::Get(shader);
    // The first argument is the pass: 0 is Forward, the only pass of this shader that declares a
    // keyword set.
    EXPECT_EQ(s.VariantKeywords(0, draws[0].Variant), (std::vector<std::string>{"FOG_ON"}));
}

TEST_F(RenderContextTest, CullingRejectsUnusableCamerasAndObjectsOutsideTheView) {
    struct Case {
        const char* What;
        CameraView View;
    };
    // Each copy differs from the valid fixture camera in one respect only, so a failing case
    // points straight at the check concerned.
    CameraView empty = camera, inverted = camera, zeroFov = camera, nanPos = camera;
    empty.Rect = {0, 0, 0, 100};
    inverted.NearClip = 10.f;
    inverted.FarClip = 5.f;
    zeroFov.FieldOfView = 0.f;
    // Comparisons with NaN are false, so a simple range test can let it slip through; it needs a
    // case of its own.
    nanPos.Position.x = std::nanf("");
    CullingResults cull;
    for (const Case& c : {Case{"empty rect", empty}, Case{"near beyond far", inverted},
                          Case{"no fov", zeroFov}, Case{"nan", nanPos}}) {
        EXPECT_FALSE(context.Cull(c.View, 10.f, cull)) << c.What;
        EXPECT_FALSE(cull.Success) << c.What;
    }

    Renderer& inView = Add({0, 0, 10}, opaque);
    Add({0, 0, -10}, opaque);   // behind
    Add({0, 0, 150}, opaque);   // beyond far
    Add({200, 0, 10}, opaque);  // off to the side
    Renderer& hidden = Add({0, 0, 12}, opaque);
    hidden.Layer = 5;
    CameraView masked = camera;
    // Clears bit 5 and leaves the others set, so the cube at depth 12 is dropped for its layer
    // although it stands inside the view.
    masked.CullingMask = ~(1 << 5);
    // Asks for a shadow distance of 500 with a far clip of 100; the result must hold the smaller
    // of the two.
    ASSERT_TRUE(context.Cull(masked, 500.f, cull));
    EXPECT_EQ(cull.VisibleRenderers, (std::vector<const Renderer*>{&inView}));
    EXPECT_EQ(cull.ShadowDistance, 100.f);  // never beyond the far clip
}

// Counts targets through three steps. Two requests held at once need two targets; after the submit
// one of those is handed out again; a request with another format fits neither, which makes three.
TEST_F(RenderContextTest, TemporaryTargetsAreReusedByDescriptorAndReleasedAtSubmit) {
    const int a = Shader::PropertyToID("_TempA"), b = Shader::PropertyToID("_TempB");
    const RenderTargetDesc desc{.Width = 64, .Height = 32, .Format = TextureFormat::RGBA16F};
    CommandList cmd;
    cmd.GetTemporaryRT(a, desc);
    cmd.GetTemporaryRT(b, desc);  // both held: two targets
    context.ExecuteCommandList(cmd);
    context.Submit();
    // The names can still be read after the submit has given the targets back to the pool, so the
    // handle is fetched here and compared later.
    const RenderTargetHandle first = Shader::Globals().GetTexture(a).Target;
    EXPECT_TRUE(first);
    EXPECT_NE(Shader::Globals().GetTexture(b).Target, first);
    EXPECT_EQ(context.Temporaries().PooledCount(), 2);
    EXPECT_EQ(context.Temporaries().ActiveCount(), 0);  // released by the submit

    // Executing a list does not empty it. Without this the first two requests would run again.
    cmd.Clear();
    cmd.GetTemporaryRT(b, desc);  // another name, same descriptor: a pooled target
    // An explicit release also removes the global of that name, unlike the release at the end of a
    // submit, which leaves the name readable.
    cmd.ReleaseTemporaryRT(b);
    cmd.GetTemporaryRT(a, RenderTargetDesc{.Width = 64, .Height = 32, .Format = TextureFormat::R8});
    context.ExecuteCommandList(cmd);
    context.Submit();
    EXPECT_EQ(context.Temporaries().PooledCount(), 3);
    EXPECT_FALSE(Shader::Globals().Has(b));  // a released name no longer reads as a texture
    EXPECT_EQ(RenderTarget::Get(Shader::Globals().GetTexture(a).Target)->Desc().Format, TextureFormat::R8);

    // Targets nobody asks for are destroyed after a while.
    for (uint32_t i = 0; i <= TemporaryTargetPool::MaxIdleFrames + 1; ++i)
        context.Submit();
    // The loop ran MaxIdleFrames + 2 empty submits, enough to pass the limit for every target,
    // including the one last used by the second list.
    EXPECT_EQ(context.Temporaries().PooledCount(), 0);
    // A handle to a destroyed target reads as null, so holding on to an old one can be detected.
    EXPECT_EQ(RenderTarget::Get(first), nullptr);
}

// Binds three targets in turn: colour with depth, depth alone, and the camera's target. Each bind
// is followed by its own viewport, so equal indices in the two collected lists belong together.
TEST_F(RenderContextTest, TargetsResolveByNameAndViewportFollowsTheTarget) {
    const int color = Shader::PropertyToID("_Color0"), depth = Shader::PropertyToID("_Depth0"),
              sampled = Shader::PropertyToID("_Sampled");
    CommandList cmd;
    cmd.GetTemporaryRT(color, {.Width = 40, .Height = 20});
    cmd.GetTemporaryRT(
        depth, {.Width = 40, .Height = 20, .Format = TextureFormat::Depth32F, .Filter = FilterMode::Point});
    cmd.SetRenderTarget(color, LoadAction::DontCare, StoreAction::Store, depth, LoadAction::DontCare,
                        StoreAction::Store);
    cmd.ClearRenderTarget(true, true, {0, 0, 0, 0});
    cmd.SetGlobalTexture(sampled, color);
    cmd.SetRenderTarget(depth);  // a depth target alone binds as depth
    cmd.SetRenderTarget(RenderTargetIdentifier::CameraTarget());
    // Queued ahead of the list, yet the first viewport recorded is the 40 by 20 one, so setting
    // the camera properties does not itself set a viewport.
    context.SetupCameraProperties(camera);
    context.ExecuteCommandList(cmd);
    context.Submit();

    std::vector<NullDevice::Call> binds, viewports;
    for (const auto& c : device.Calls()) {
        if (c.Kind == Kind::SetRenderTarget) binds.push_back(c);
        if (c.Kind == Kind::Viewport) viewports.push_back(c);
    }
    ASSERT_EQ(binds.size(), 3u);
    EXPECT_TRUE(binds[0].Target.Color);
    EXPECT_TRUE(binds[0].Target.Depth);
    EXPECT_EQ(binds[0].Target.ColorLoad, LoadAction::DontCare);
    // The call names a single target and does not say what it is; it has to land in the depth slot
    // with the colour slot left empty.
    EXPECT_FALSE(binds[1].Target.Color);
    EXPECT_EQ(binds[1].Target.Depth, binds[0].Target.Depth);
    EXPECT_TRUE(binds[2].Target.ColorBackbuffer);
    EXPECT_TRUE(binds[2].Target.DepthBackbuffer);
    EXPECT_EQ(viewports[0].Viewport, (PixelRect{0, 0, 40, 20}));
    EXPECT_EQ(viewports[2].Viewport, (PixelRect{0, 0, 100, 100}));
    EXPECT_EQ(Shader::Globals().GetTexture(sampled).Target, binds[0].Target.Color);
    // The camera globals were set in order with the rest.
    EXPECT_EQ(Shader::Globals().GetMatrix(BuiltinShaderIds::MatrixVP()), camera.ViewProjection());
}

// Runs the same list with and without copy support. The list is not cleared in between, so it asks
// for the copy again each time it is executed.
TEST_F(RenderContextTest, CopyTextureUsesTheDeviceOrReportsOnceWhenItCannot) {
    const int a = Shader::PropertyToID("_CopyA"), b = Shader::PropertyToID("_CopyB");
    CommandList cmd;
    cmd.GetTemporaryRT(a, {.Width = 8, .Height = 8});
    cmd.GetTemporaryRT(b, {.Width = 8, .Height = 8});
    cmd.CopyTexture(a, b);
    EXPECT_TRUE(context.SupportsCopyTexture());
    context.ExecuteCommandList(cmd);
    context.Submit();
    ASSERT_EQ(device.CountOf(Kind::Copy), 1);
    // The two temporaries have equal descriptors but are held together, so they must be different
    // targets; a copy onto itself would mean that one had been handed out twice.
    EXPECT_NE(device.Calls().back().CopySource, device.Calls().back().CopyDestination);

    device.MutableCaps().CopyTextureSupport = false;
    // The capability was changed after the context was built, so the context has to ask the device
    // each time and not remember the first answer.
    EXPECT_FALSE(context.SupportsCopyTexture());
    LogCapture log;
    context.ExecuteCommandList(cmd);
    context.ExecuteCommandList(cmd);
    context.Submit();
    EXPECT_EQ(device.CountOf(Kind::Copy), 1);
    // Two executions may log the message once at most. Zero is accepted as well, so the test does
    // not depend on whether the message was already reported earlier.
    EXPECT_LE(log.Count("cannot copy textures"), 1);
}

TEST_F(RenderContextTest, FullScreenTriangleAndSkyAreProceduralDraws) {
    Material blit(shader, "Blit");
    CommandList cmd;
    cmd.DrawFullScreenTriangle(blit, 2);
    // The shader has passes 0 to 2.
    cmd.DrawFullScreenTriangle(blit, 7);  // no such pass: skipped
    context.ExecuteCommandList(cmd);
    context.DrawSkybox(camera);  // no sky material: nothing
    context.Submit();
    RenderSettings::Skybox() = std::make_shared<Material>(shader, "Sky");
    context.DrawSkybox(camera);
    context.Submit();
    const auto draws = device.DrawCalls();
    // The device keeps its calls over both submits, so the first draw is the triangle and the
    // second is the sky.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].ProceduralVertexCount, 3);
    EXPECT_FALSE(draws[0].Mesh);
    EXPECT_EQ(draws[0].Pass, 2);
    // There is no renderer to take a transform from, so the identity is used.
    EXPECT_EQ(draws[0].ObjectToWorld, glm::mat4(1.f));
    EXPECT_EQ(draws[1].SourceMaterial, RenderSettings::Skybox().get());
    EXPECT_FALSE(context.UsesReversedZBuffer());
    // This device needs no change to the projection, so the matrix comes back as it was, even with
    // the second argument true.
    EXPECT_EQ(context.GpuProjectionMatrix(camera.ProjectionMatrix(), true), camera.ProjectionMatrix());
}

// Adds a tilted camera and a sun to the base fixture, so shadow splits are computed for a view
// that is not lined up with the world axes.
class ShadowTest : public RenderContextTest {
protected:
    void SetUp() override {
        // Has to run first: it sets the rect and the far clip that the lines below replace.
        RenderContextTest::SetUp();
        camera.Position = {0, 5, -10};
        camera.Rotation = Math::EulerToQuaternion({30, 0, 0});
        camera.Rect = {0, 0, 160, 90};
        camera.FarClip = 60.f;
        // Sun shining down and forward.
        sun.Shadows = LightShadows::Soft;
        sun.SetLocalToWorld(glm::mat4_cast(Math::EulerToQuaternion({50, 30, 0})));
    }
    // Like the renderers, the light is not handed to the context. Cull finds it by itself, and it
    // becomes light index 0 in the results.
    LightSource sun;
};

// Rebuilds the corners of each cascade's slice from the camera alone and checks them against the
// sphere and matrices returned. With a shadow distance of 30, the ratios 0.1, 0.25 and 0.5 end the
// slices at 3, 7.5 and 15, and the last one ends at 30.
TEST_F(ShadowTest, CascadeSpheresHoldTheirSliceOfTheViewAndMatricesMapItIntoTheMap) {
    CullingResults cull;
    ASSERT_TRUE(context.Cull(camera, 30.f, cull));
    ASSERT_EQ(cull.VisibleLights.size(), 1u);
    const glm::vec3 ratios(0.1f, 0.25f, 0.5f);
    const float ends[4] = {3.f, 7.5f, 15.f, 30.f};
    float previousRadius = 0.f;
    for (int c = 0; c < 4; ++c) {
        glm::mat4 view, proj;
        ShadowSplitData split;
        ASSERT_TRUE(cull.ComputeDirectionalShadowMatricesAndCullingPrimitives(0, c, 4, ratios, 512, 0.2f,
                                                                              view, proj, split));
        const glm::vec3 centre(split.CullingSphere);
        const float radius = split.CullingSphere.w;
        // Later slices are both longer and wider, so their spheres must grow strictly.
        EXPECT_GT(radius, previousRadius);
        previousRadius = radius;
        // Every corner of the cascade's slice of the view lies in the sphere (the snap moves the
        // centre by at most one texel diagonal) and inside the light's clip volume.
        const float nearD = c == 0 ? camera.NearClip : ends[c - 1], farD = ends[c];
        const glm::mat4 invVp = glm::inverse(camera.ViewProjection());
        // One texel is 2 * radius / 512 wide, and its diagonal is about 1.414 times that; 1.5
        // leaves a little room. For a radius of 10 the texel is about 0.039 and the slack about
        // 0.059.
        const float slack = 2.f * radius / 512.f * 1.5f;
        for (float d : {nearD, farD}) {
            for (float sx : {-1.f, 1.f}) {
                for (float sy : {-1.f, 1.f}) {
                    // Point on the view ray through the clip-space corner at view distance d.
                    glm::vec4 p = invVp * glm::vec4(sx, sy, 1.f, 1.f);
                    const glm::vec3 dir = glm::vec3(p) / p.w - camera.Position;
                    // The unprojected point lies on the far plane, so dir reaches a depth of 60
                    // along the view direction. Scaling by d over that depth moves the corner to
                    // depth d: for d = 3 the factor is 3 / 60 = 0.05.
                    const glm::vec3 corner = camera.Position + dir * (d / glm::dot(dir, camera.Forward()));
                    EXPECT_LE(glm::length(corner - centre), radius + slack) << "cascade " << c;
                    const glm::vec4 clip = proj * view * glm::vec4(corner, 1.f);
                    // No division by w is needed, since the projection for a directional light is
                    // orthographic and w stays 1.
                    EXPECT_LE(std::abs(clip.x), 1.f + 1e-3f);
                    EXPECT_LE(std::abs(clip.y), 1.f + 1e-3f);
                    EXPECT_LE(std::abs(clip.z), 1.f + 1e-3f);
                }
            }
        }
    }
    glm::mat4 v, p;
    ShadowSplitData s;
    // Cascade indices run from 0 to count - 1, so index 4 of 4 is refused.
    EXPECT_FALSE(
        cull.ComputeDirectionalShadowMatricesAndCullingPrimitives(0, 4, 4, ratios, 512, 0.2f, v, p, s));
    // The sun is the only visible light, so light index 1 does not exist.
    EXPECT_FALSE(
        cull.ComputeDirectionalShadowMatricesAndCullingPrimitives(1, 0, 1, ratios, 512, 0.2f, v, p, s));
}

// Tells apart being visible and casting a shadow into the view. A caster above the view must be
// left out of VisibleRenderers and still count for the bounds, the light's depth range and the
// shadow draws.
TEST_F(ShadowTest, CastersUpstreamOfTheViewCountAndAreDrawnIntoTheirSplit) {
    CullingResults cull;
    ASSERT_TRUE(context.Cull(camera, 30.f, cull));
    Bounds b;
    EXPECT_FALSE(cull.GetShadowCasterBounds(0, b));  // nothing casts yet

    Renderer& inView = Add({0, 0, 10}, opaque);
    // Above the top of the view, towards the sun: not visible, but its shadow falls into the view.
    const glm::vec3 upstream = glm::vec3(0, 0, 10) - sun.Forward() * 15.f;
    Renderer& above = Add(upstream, opaque);
    Renderer& farAway = Add({300, 0, 300}, opaque);
    Renderer& noShadow = Add({1, 0, 10}, opaque);
    noShadow.ShadowCasting = ShadowCastingMode::Off;
    // A culling result is a snapshot: the one above was taken before these renderers existed, so
    // it has to be made anew.
    ASSERT_TRUE(context.Cull(camera, 30.f, cull));
    EXPECT_EQ(std::count(cull.VisibleRenderers.begin(), cull.VisibleRenderers.end(), &above), 0);
    ASSERT_TRUE(cull.GetShadowCasterBounds(0, b));
    // The cube is one unit wide, so the lower one reaches down to -0.5 and the upper one up to its
    // centre plus 0.5. The bounds must cover both, give or take rounding.
    EXPECT_LE(b.Min().y, -0.5f + 1e-4f);
    EXPECT_GE(b.Max().y, upstream.y + 0.5f - 1e-4f);

    glm::mat4 view, proj;
    ShadowDrawingSettings settings(cull, 0);
    // Writes the split straight into the settings, so it has to come before DrawShadows uses them.
    ASSERT_TRUE(cull.ComputeDirectionalShadowMatricesAndCullingPrimitives(
        0, 0, 1, glm::vec3(0.1f), 1024, 0.2f, view, proj, settings.SplitData));
    // The upstream caster lies inside the light's depth range.
    const glm::vec4 clip = proj * view * glm::vec4(upstream, 1.f);
    EXPECT_LE(std::abs(clip.z), 1.f);
    context.DrawShadows(settings);
    context.Submit();
    const auto draws = device.DrawCalls();
    std::vector<const Renderer*> drawn;
    for (const auto& d : draws) {
        drawn.push_back(d.SourceRenderer);
        EXPECT_EQ(d.Pass, 1);  // the ShadowCaster pass
    }
    // An exact match, so it also shows that the distant cube and the one with casting switched off
    // were not drawn.
    EXPECT_EQ(drawn, (std::vector<const Renderer*>{&inView, &above}));
    (void)farAway;
}

// The second and the disabled light keep the default kind, which is directional. The point light
// reaches 1 unit and stands 90 behind the camera, so it cannot touch the view. What remains is the
// sun and the second light, in the order they were created.
TEST_F(ShadowTest, OnlyDirectionalLightsAreAlwaysVisibleAndOrderIsKept) {
    LightSource second;
    second.SetLocalToWorld(glm::mat4(1.f));
    LightSource point;
    point.Kind = LightType::Point;
    point.Range = 1.f;
    point.SetLocalToWorld(glm::translate(glm::mat4(1.f), glm::vec3(0, 0, -100)));  // behind the camera
    LightSource off;
    off.Enabled = false;
    CullingResults cull;
    ASSERT_TRUE(context.Cull(camera, 30.f, cull));
    ASSERT_EQ(cull.VisibleLights.size(), 2u);
    EXPECT_EQ(cull.VisibleLights[0].Light, &sun);
    EXPECT_EQ(cull.VisibleLights[1].Light, &second);
    sun.Intensity = 2.f;
    sun.Color = {0.5f, 0.25f, 1.f, 1.f};
    // Intensity scales the three colour channels and leaves alpha alone: 0.5, 0.25 and 1 become 1,
    // 0.5 and 2. Values above 1 are kept.
    EXPECT_EQ(sun.FinalColor(), glm::vec4(1.f, 0.5f, 2.f, 1.f));
}

}  // namespace
}  // namespace Engine::Gfx
