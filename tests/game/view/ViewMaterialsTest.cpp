// The view materials draw what the views write: each per-renderer value a view sets (a highlight's
// radii and colour, the bar's fill, the label's icon) must be read by the shader of the material the
// template names, or it is set for nothing and the picture never changes.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/fx/EngineShaders.h"
#include "engine/gfx/MaterialLibrary.h"
#include "engine/gfx/Shader.h"
#include "game/view/ViewMaterials.h"

namespace Tessel::Pellow::View {
namespace {

struct ReadValue {
    std::string_view Material;
    std::string_view LightMode;
    std::string_view Declaration;  // as the shader must declare it
};

TEST(ViewMaterials, ShadersReadEveryValueTheViewsWrite) {
    const std::filesystem::path previous = Engine::EngineShaders::Root();
    Engine::EngineShaders::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "shaders");
    ViewMaterials::Register();
    const ReadValue cases[] = {
        {ViewMaterials::Highlight, "ZoruzOzuzeVA", "uniform float InnerRadius;"},
        {ViewMaterials::Highlight, "ZoruzOzuzeVA", "uniform float InnerSmoothFrom;"},
        {ViewMaterials::Highlight, "ZoruzOzuzeVA", "uniform vec4 Background;"},
        {ViewMaterials::RectHighlight, "ZoruzOzuzeVA", "uniform float InnerRadius;"},
        {ViewMaterials::RectHighlight, "ZoruzOzuzeVA", "uniform float InnerSmoothFrom;"},
        {ViewMaterials::RectHighlight, "ZoruzOzuzeVA", "uniform vec4 Background;"},
        {ViewMaterials::ProgressBar, "ZoruzOzuzeVA", "uniform float Fill;"},
        {ViewMaterials::LabelIcon, "ZoruzOzuzeVA", "uniform sampler2D _MainTex;"},
        {ViewMaterials::Snow, "RivuzOriro", "void main()"},
        {ViewMaterials::Lit, "RivuzOriro", "void main()"},
    };
    for (const ReadValue& c : cases) {
        SCOPED_TRACE(std::string(c.Material) + ": " + std::string(c.Declaration));
        const auto material = Engine::Gfx::MaterialLibrary::Find(c.Material);
        ASSERT_NE(material, nullptr);
        const Engine::Gfx::Shader* shader = Engine::Gfx::Shader::Get(material->GetShader());
        ASSERT_NE(shader, nullptr);
        const int pass = shader->FindPassByLightMode(c.LightMode);
        ASSERT_GE(pass, 0) << "no pass the pipeline draws";
        const std::string fragment = shader->StageSource(pass, 0, false, false);
        EXPECT_NE(fragment.find(c.Declaration), std::string::npos);
    }
    Engine::EngineShaders::SetRoot(previous);
}

// A marker without a highlight view of its own (the action circle) still shows: its material
// carries values for everything the block would set.
TEST(ViewMaterials, HighlightMaterialsShowWithoutABlock) {
    ViewMaterials::Register();
    for (std::string_view name : {ViewMaterials::Highlight, ViewMaterials::RectHighlight}) {
        SCOPED_TRACE(std::string(name));
        const auto material = Engine::Gfx::MaterialLibrary::Find(name);
        ASSERT_NE(material, nullptr);
        const auto& values = material->Properties();
        EXPECT_GT(values.GetVector(Engine::Gfx::Shader::PropertyToID("Background")).a, 0.0f);
        EXPECT_GT(values.GetFloat(Engine::Gfx::Shader::PropertyToID("InnerRadius")),
                  values.GetFloat(Engine::Gfx::Shader::PropertyToID("InnerSmoothFrom")));
        EXPECT_LT(values.GetFloat(Engine::Gfx::Shader::PropertyToID("InnerRadius")), 1.0f);
    }
}

}  // namespace
}  // namespace Tessel::Pellow::View
