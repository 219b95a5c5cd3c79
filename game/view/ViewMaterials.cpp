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
constexpr std::string_view LabelShader = "world/WorldLabel.shader";

Engine::Gfx::ShaderHandle LoadShader(std::string_view relative) {
    // Checked first so that a content-only run (tests, tools without the shader folder) stays quiet.
    std::error_code error;
    if (!std::filesystem::is_regular_file(Engine::EngineShaders::Root() / std::filesystem::path(relative),
                                          error))
        return {};
    return Engine::EngineShaders::Load(relative);
}

void Add(std::string_view name, Engine::Gfx::ShaderHandle shader, const glm::vec4& color) {
    auto material = std::make_shared<Engine::Gfx::Material>(shader, std::string(name));
    material->SetColor("_BaseColor", color);
    Engine::Gfx::MaterialLibrary::Register(std::string(name), std::move(material));
}

}  // namespace

void ViewMaterials::Register() {
    const Engine::Gfx::ShaderHandle lit = LoadShader(LitShader);
    const Engine::Gfx::ShaderHandle label = LoadShader(LabelShader);
    // The models carry their palette in vertex colours, so one white material draws all of them.
    Add(Lit, lit, {1.0f, 1.0f, 1.0f, 1.0f});
    Add(LabelIcon, label, {1.0f, 1.0f, 1.0f, 1.0f});
    Add(ProgressBar, label, {1.0f, 0.82f, 0.25f, 1.0f});
    Add(Highlight, label, {1.0f, 0.95f, 0.55f, 0.8f});
}

}  // namespace Tessel::Pellow::View
