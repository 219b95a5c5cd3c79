// The post-processing asset files: the shipped setups load cleanly and through a pipeline asset's
// "_postProcessing" key, and a faulty setup reports each fault at its JSON pointer.
#include "rendering/passes/PostProcessSetup.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/assets/AssetRoot.h"
#include "rendering/passes/PostProcessPass.h"
#include "tests/rendering/RenderTestSupport.h"

namespace Tessel::Rendering::Passes {
namespace {

class PostProcessSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets"));
    }
    Testing::TestScene scene;  // points the engine at the shader folder
};

TEST_F(PostProcessSetupTest, ShippedSetupsLoadWithTheirLook) {
    Engine::Problems problems;
    const auto desktop = PostProcessSetup::Load(PostProcessSetup::DefaultPath, problems);
    const auto web = PostProcessSetup::Load(PostProcessSetup::WebPath, problems);
    ASSERT_TRUE(problems.Empty()) << problems.ToString();
    ASSERT_NE(desktop, nullptr);
    ASSERT_NE(web, nullptr);

    ASSERT_NE(desktop->Material(), nullptr);
    // Every pass the post pass addresses by number, the last being the one-draw bloom blur.
    EXPECT_EQ(desktop->Material()->PassCount(), static_cast<int>(PostProcessPass::Pass::BloomBlur) + 1);
    EXPECT_TRUE(desktop->SSAO().Enabled);
    ASSERT_NE(desktop->SSAO().Material, nullptr);
    EXPECT_TRUE(desktop->HasGlobalFog());
    EXPECT_TRUE(desktop->EnvironmentMap().EnableFog);
    // The light look for phones: no occlusion, no fog pass, a shallower pyramid without bicubic
    // upsampling, but the same bloom strength and tone mapping as the full one.
    EXPECT_FALSE(web->SSAO().Enabled);
    EXPECT_FALSE(web->HasGlobalFog());
    EXPECT_LT(web->Bloom().MaxIterations, desktop->Bloom().MaxIterations);
    EXPECT_FALSE(web->Bloom().BicubicUpsampling);
    EXPECT_TRUE(web->Bloom().Active && desktop->Bloom().Active);
    EXPECT_FLOAT_EQ(web->Bloom().Intensity, desktop->Bloom().Intensity);
    EXPECT_EQ(web->ToneMapping().mode, desktop->ToneMapping().mode);
    EXPECT_NE(web->CreateStage(), nullptr);
}

TEST_F(PostProcessSetupTest, PipelineAssetNamesASetupByPathOrInline) {
    PostProcessSetup::RegisterLoader();
    ASSERT_EQ(PostProcessSetupLoader::Get(), &PostProcessSetup::LoadFromPipelineAsset);

    Engine::Problems problems;
    const auto json = Engine::ParseJson(R"({"byPath": "rendering/post/PostProcessSetupWeb.json",
        "missing": "rendering/post/NoSuchSetup.json"})",
                                        "Pipeline.json", problems);
    ASSERT_TRUE(json);
    const Engine::JsonReader root("Pipeline.json", *json, problems);
    EXPECT_NE(PostProcessSetup::LoadFromPipelineAsset(root.Child("byPath")), nullptr);
    EXPECT_TRUE(problems.Empty()) << problems.ToString();
    EXPECT_EQ(PostProcessSetup::LoadFromPipelineAsset(root.Child("missing")), nullptr);
    EXPECT_TRUE(problems.Contains("Pipeline.json: /missing:")) << problems.ToString();

    // The same object as a file's root, written inline.
    Engine::Problems inlineProblems;
    const auto file = Engine::LoadJsonFile(PostProcessSetup::DefaultPath, inlineProblems);
    ASSERT_TRUE(file);
    const nlohmann::json wrapped = {{"_postProcessing", *file}};
    const Engine::JsonReader pipeline("Pipeline.json", wrapped, inlineProblems);
    const auto setup = PostProcessSetup::LoadFromPipelineAsset(pipeline.Child("_postProcessing"));
    EXPECT_TRUE(inlineProblems.Empty()) << inlineProblems.ToString();
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->HasGlobalFog());
}

TEST_F(PostProcessSetupTest, FaultsAreReportedAtTheirPointers) {
    Engine::Problems problems;
    auto json = Engine::LoadJsonFile(PostProcessSetup::DefaultPath, problems);
    ASSERT_TRUE(json);
    nlohmann::json& j = *json;
    j["_lutSize"] = "_48";
    j["_bloom"]["DownscaleLimit"] = 0;
    j["_bloom"]["MaxIterations"] = 40;
    j["_bloom"]["mode"] = "Glow";
    j["_colorAdjustments"].erase("Saturation");
    j["_toneMapping"]["mode"] = "Filmic";
    j["_environmentMap"]["FogDistance"] = 0.0;
    j["_environmentMap"]["PuddleNoise"] = "textures/NoSuchNoise.png";
    j["_ssaoSettings"]["Material"]["_shader"] = "../post/SSAO.shader";
    j["_shadowsMidtonesHighlights"]["ShadowsStart"] = 0.5;
    j["_whiteBalance"]["Temprature"] = 10.0;

    const nlohmann::json wrapped = {{"post", j}};
    const auto setup = PostProcessSetup::LoadFromPipelineAsset(
        Engine::JsonReader("Setup.json", wrapped, problems).Child("post"));
    EXPECT_EQ(setup, nullptr);
    for (const char* pointer :
         {"/post/_lutSize:", "/post/_bloom/DownscaleLimit:", "/post/_bloom/MaxIterations:",
          "/post/_bloom/mode:", "/post/_colorAdjustments/Saturation:", "/post/_toneMapping/mode:",
          "/post/_environmentMap/FogDistance:", "/post/_environmentMap/PuddleNoise:",
          "/post/_ssaoSettings/Material/_shader:", "/post/_shadowsMidtonesHighlights:",
          "/post/_whiteBalance/Temprature:"})
        EXPECT_TRUE(problems.Contains(pointer)) << pointer << " not in\n" << problems.ToString();
}

}  // namespace
}  // namespace Tessel::Rendering::Passes
