#include "game/view/ViewMaterials.h"

#include <filesystem>
#include <memory>
#include <string>

#include <glm/vec4.hpp>

#include "engine/fx/EngineShaders.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MaterialLibrary.h"

namespace Tessel::Pellow::View {
namespace {

constexpr std::string_view LitShader = "world/Lit.shader";
constexpr std::string_view SnowShader = "world/Snow.shader";
constexpr std::string_view LabelShader = "world/WorldLabel.shader";
constexpr std::string_view ProgressBarShader = "world/ProgressBar.shader";
constexpr std::string_view HighlightShader = "world/Highlight.shader";

Engine::Gfx::ShaderHandle LoadShader(std::string_view relative) {
    // Checked first so that a content-only run (tests, tools without the shader folder) stays quiet.
    std::error_code error;
    if (!std::filesystem::is_regular_file(Engine::EngineShaders::Root() / std::filesystem::path(relative),
                                          error))
        return {};
    return Engine::EngineShaders::Load(relative);
}

std::shared_ptr<Engine::Gfx::Material> Add(std::string_view name, Engine::Gfx::ShaderHandle shader,
                                           const glm::vec4& color) {
    auto material = std::make_shared<Engine::Gfx::Material>(shader, std::string(name));
    material->SetColor("_BaseColor", color);
    Engine::Gfx::MaterialLibrary::Register(std::string(name), material);
    return material;
}

// A marker shown without a highlight view (the action circle under the player) draws with these;
// the fly-over's highlights override all three through their property block.
void HighlightDefaults(Engine::Gfx::Material& material, float shape) {
    material.SetFloat("InnerRadius", 0.8f);
    material.SetFloat("InnerSmoothFrom", 0.62f);
    material.SetColor("Background", {1.0f, 0.91f, 0.45f, 0.85f});
    material.SetFloat("_Shape", shape);
}

}  // namespace

void ViewMaterials::Register() {
    const Engine::Gfx::ShaderHandle lit = LoadShader(LitShader);
    const Engine::Gfx::ShaderHandle label = LoadShader(LabelShader);
    const Engine::Gfx::ShaderHandle highlight = LoadShader(HighlightShader);
    // The models carry their palette in vertex colours, so one white material draws all of them.
    Add(Lit, lit, {1.0f, 1.0f, 1.0f, 1.0f});
    // Lit and unlit light together take these past the bloom threshold.
    Add(Glow, lit, {1.0f, 1.0f, 1.0f, 1.0f})->SetFloat("_Emission", 0.8f);
    Add(BrightGlow, lit, {1.0f, 1.0f, 1.0f, 1.0f})->SetFloat("_Emission", 1.5f);
    Add(Snow, LoadShader(SnowShader), {1.0f, 1.0f, 1.0f, 1.0f});
    Add(LabelIcon, label, {1.0f, 1.0f, 1.0f, 1.0f});
    auto bar = Add(ProgressBar, LoadShader(ProgressBarShader), {1.0f, 0.78f, 0.18f, 1.0f});
    bar->SetColor("_TrackColor", {0.11f, 0.13f, 0.22f, 0.72f});
    HighlightDefaults(*Add(Highlight, highlight, {1.0f, 1.0f, 1.0f, 1.0f}), 0.0f);
    HighlightDefaults(*Add(RectHighlight, highlight, {1.0f, 1.0f, 1.0f, 1.0f}), 1.0f);
}

}  // namespace Tessel::Pellow::View
