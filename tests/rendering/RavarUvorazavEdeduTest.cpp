/*
 * Checks how pipeline assets are constructed, loaded from JSON and put to use by a scene
 * component. The loading tests read either the shipped files or a scratch copy that has been
 * changed in one or more places, and they judge the result by the returned pointer and the
 * collected problems. The asset and shader roots are set through static calls, so each test that
 * loads has to point the asset root at the right folder first. The last test runs on a null
 * device, so nothing here needs a GL context.
 */
#include "rendering/RavarUvorazavEdedu.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "engine/assets/AssetRoot.h"
#include "engine/gfx/NullDevice.h"
#include "engine/scene/Scene.h"
#include "rendering/ActiveRenderPipeline.h"
#include "rendering/SceneRenderPipeline.h"
#include "rendering/VizurEzarozed.h"
#include "tests/rendering/RenderTestSupport.h"

namespace Tessel::Rendering {
namespace {

namespace fs = std::filesystem;
using Passes::ShadowmapSettings;

class RavarUvorazavEdeduTest : public ::testing::Test {
protected:
    // Sets the shader root but leaves the asset root alone; a test picks that through
    // UseShippedAssets or LoadEdited. The nested folder has to exist before LoadEdited writes,
    // since an ofstream does not create directories.
    void SetUp() override {
        Engine::EngineShaders::SetRoot(Testing::ShaderRoot());
        folder = fs::path(PELLOW_TEST_OUTPUT_DIR) / "rendering" / "pipeline-assets";
        fs::create_directories(folder / "rendering");
    }
    void UseShippedAssets() { Engine::AssetRoot::SetRoot(fs::path(PELLOW_SOURCE_DIR) / "assets"); }
    // Writes the shipped Pipeline.json with `edit` applied as rendering/Edited.json of a scratch root.
    std::shared_ptr<RavarUvorazavEdedu> LoadEdited(const std::function<void(nlohmann::json&)>& edit) {
        std::ifstream in(fs::path(PELLOW_SOURCE_DIR) / "assets" / "rendering" / "Pipeline.json");
        nlohmann::json json = nlohmann::json::parse(in);
        // The scratch root holds only the edited file: the post setup beside it is not copied.
        json["_postProcessing"] = nullptr;
        // Runs after the reset to null, so an edit can still put a path back, as the "missing post
        // setup" case does.
        edit(json);
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before Load reads it.
        std::ofstream(folder / "rendering" / "Edited.json") << json.dump(2);
        Engine::AssetRoot::SetRoot(folder);
        // Starts from an empty list, so counts and searches after a call concern that call alone.
        problems = Engine::Problems();
        return RavarUvorazavEdedu::Load("rendering/Edited.json", problems);
    }

    fs::path folder;
    Engine::Problems problems;
};

TEST_F(RavarUvorazavEdeduTest, ANewAssetHasTheDocumentedShadowDefaults) {
    const RavarUvorazavEdedu asset;
    const ShadowmapSettings& s = asset._shadowmap;
    EXPECT_EQ(s.Size, ShadowmapSettings::AtlasSize::_1024);
    EXPECT_EQ(s.Filter, ShadowmapSettings::FilterType::PCF3x3);
    // The floats are compared exactly, so a default has to be the very same float as the literal
    // here.
    EXPECT_EQ(s.MaxDistance, 30.f);
    EXPECT_EQ(s.DistanceFade, 0.1f);
    EXPECT_EQ(s.Cascades, 1);
    EXPECT_EQ(s.CascadeRatio(), glm::vec3(0.1f, 0.25f, 0.5f));
    EXPECT_EQ(s.CascadeFade, 0.01f);
    EXPECT_EQ(s.CascadeBlend, ShadowmapSettings::CascadeBlendMode::Soft);
    EXPECT_EQ(asset._postProcessing, nullptr);
}

TEST_F(RavarUvorazavEdeduTest, ShippedAssetsLoadWithoutProblems) {
    UseShippedAssets();
    for (const std::string_view path : {RavarUvorazavEdedu::DefaultPath, RavarUvorazavEdedu::WebPath}) {
        Engine::Problems p;
        const auto asset = RavarUvorazavEdedu::Load(path, p);
        ASSERT_NE(asset, nullptr) << p.ToString();
        EXPECT_TRUE(asset->_defaultBlit);
        ASSERT_NE(asset->DefaultMaterial(), nullptr);
        // A pass index of 0 is valid, hence "at least 0": the default material needs both a world
        // pass and a shadow caster pass.
        EXPECT_GE(asset->DefaultMaterial()->FindPassByLightMode(VizurEzarozed::WorldPassTag), 0);
        EXPECT_GE(asset->DefaultMaterial()->FindPassByLightMode("ShadowCaster"), 0);
    }
    // The web asset is never the heavier one: its shadows are no larger, in no more cascades and no
    // wider a filter, and it skips the depth copy the desktop's occlusion and fog read.
    Engine::Problems p;
    const auto desktop = RavarUvorazavEdedu::Load(RavarUvorazavEdedu::DefaultPath, p);
    const auto web = RavarUvorazavEdedu::Load(RavarUvorazavEdedu::WebPath, p);
    // The casts compare the enumerators' underlying values, so this check and the filter one below
    // mean "no larger" only while the enumerators are numbered in ascending order.
    EXPECT_LE(static_cast<int>(web->_shadowmap.Size), static_cast<int>(desktop->_shadowmap.Size));
    EXPECT_LE(web->_shadowmap.Cascades, desktop->_shadowmap.Cascades);
    EXPECT_LE(static_cast<int>(web->_shadowmap.Filter), static_cast<int>(desktop->_shadowmap.Filter));
    // One shadow lookup per pixel on the web (a dithered cascade seam), two in the desktop's soft band.
    EXPECT_EQ(web->_shadowmap.CascadeBlend, ShadowmapSettings::CascadeBlendMode::Dither);
    EXPECT_EQ(desktop->_shadowmap.CascadeBlend, ShadowmapSettings::CascadeBlendMode::Soft);
    EXPECT_FALSE(web->_cameraSettings._copyDepthAttachment);
    EXPECT_TRUE(desktop->_cameraSettings._copyDepthAttachment);
}

TEST_F(RavarUvorazavEdeduTest, EveryFaultIsReportedWithItsPointer) {
    struct Case {
        const char* Name;
        std::function<void(nlohmann::json&)> Edit;
        const char* Expected;
    };
    // Assigning to an absent key through operator[] inserts it, which is how the unknown key gets
    // in. Ratios out of order are expected at the _shadowmap object itself, because the fault lies
    // between fields and not in one of them.
    const Case cases[] = {
        {"unknown key", [](auto& j) { j["_shadowmap"]["Cascade"] = 2; }, "/_shadowmap/Cascade"},
        {"missing key", [](auto& j) { j["_cameraSettings"].erase("_useHdr"); }, "/_cameraSettings/_useHdr"},
        {"bad size", [](auto& j) { j["_shadowmap"]["Size"] = "_300"; }, "/_shadowmap/Size"},
        {"bad cascade blend", [](auto& j) { j["_shadowmap"]["CascadeBlend"] = "Smooth"; },
         "/_shadowmap/CascadeBlend"},
        {"too many cascades", [](auto& j) { j["_shadowmap"]["Cascades"] = 5; }, "/_shadowmap/Cascades"},
        {"no fade band", [](auto& j) { j["_shadowmap"]["DistanceFade"] = 0; }, "/_shadowmap/DistanceFade"},
        {"ratios out of order", [](auto& j) { j["_shadowmap"]["CascadeRatio1"] = 0.9; },
         "/_shadowmap: expected"},
        {"missing shader", [](auto& j) { j["_defaultBlit"] = "world/Nope.shader"; }, "/_defaultBlit"},
        {"escaping shader", [](auto& j) { j["_defaultBlit"] = "../shaders/world/Blit.shader"; },
         "/_defaultBlit"},
        {"missing post setup", [](auto& j) { j["_postProcessing"] = "rendering/Post.json"; },
         "/_postProcessing: expected a path of an existing asset file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadEdited(c.Edit), nullptr) << c.Name;
        EXPECT_TRUE(problems.Contains(c.Expected)) << c.Name << ":\n" << problems.ToString();
        EXPECT_TRUE(problems.Contains("rendering/Edited.json")) << c.Name;
    }
    // All faults of one file come out in one go.
    EXPECT_EQ(LoadEdited([](auto& j) {
                  // Zero cascades is out of range from below, as 5 in the table is from above. The
                  // second fault sits in another section, so the loader must carry on after the
                  // first.
                  j["_shadowmap"]["Cascades"] = 0;
                  j["_defaultMaterial"]["_shader"] = "world/Nope.shader";
              }),
              nullptr);
    // The exact count also rules out follow-on messages caused by either fault.
    EXPECT_EQ(problems.Count(), 2u) << problems.ToString();
}

TEST_F(RavarUvorazavEdeduTest, EnablingTheSceneComponentInstallsItsAsset) {
    UseShippedAssets();
    Engine::Gfx::NullDevice device;
    Engine::Gfx::RenderContext context(device);
    Engine::Gfx::CameraView camera;
    // Expects no pipeline to be installed yet, so a test that left one active in the same process
    // would break this line.
    EXPECT_FALSE(ActiveRenderPipeline::Render(context, std::span(&camera, 1)));

    Engine::Problems p;
    const auto first = RavarUvorazavEdedu::Load(RavarUvorazavEdedu::DefaultPath, p);
    const auto second = RavarUvorazavEdedu::Load(RavarUvorazavEdedu::WebPath, p);
    Engine::Scene scene;
    Engine::GameObject& go = scene.CreateGameObject("Pipeline");
    // The object stays inactive while the component is added, so the asset is already assigned
    // when activation enables the component.
    go.SetActive(false);
    auto& component = go.AddComponent<SceneRenderPipeline>();
    component.renderPipelineAsset = first;
    go.SetActive(true);
    EXPECT_EQ(ActiveRenderPipeline::Asset(), first);
    VizurEzarozed* built = ActiveRenderPipeline::Pipeline();
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(ActiveRenderPipeline::Render(context, std::span(&camera, 1)));
    EXPECT_EQ(ActiveRenderPipeline::Pipeline(), built);  // kept from frame to frame

    // Re-enabling with another asset replaces the pipeline.
    component.SetEnabled(false);
    component.renderPipelineAsset = second;
    component.SetEnabled(true);
    // Compares the asset and not the pipeline's address: a new pipeline could be allocated where
    // the old one stood, and built may dangle by now.
    EXPECT_EQ(ActiveRenderPipeline::Asset(), second);
    EXPECT_TRUE(ActiveRenderPipeline::Render(context, std::span(&camera, 1)));
}

}  // namespace
}  // namespace Tessel::Rendering
