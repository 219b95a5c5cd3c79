#include "app/GameRenderer.h"

#include <algorithm>

#include "engine/fx/EngineShaders.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/RenderSettings.h"
#include "engine/scene/TransformBatch.h"
#include "game/GameBootstrap.h"
#include "game/GlobalState.h"
#include "game/db/CameraSettings.h"
#include "game/db/DbManager.h"
#include "game/systems/camera/CameraFollowSystem.h"
#include "rendering/ActiveRenderPipeline.h"
#include "rendering/RavarUvorazavEdedu.h"
#include "rendering/passes/PostProcessSetup.h"

namespace Tessel::Pellow::App {

namespace {

constexpr std::string_view SkyShader = "world/Sky.shader";

}  // namespace

std::optional<RenderQuality> ParseRenderQuality(std::string_view text) {
    if (text == "auto") return RenderQuality::Auto;
    if (text == "light") return RenderQuality::Light;
    if (text == "full") return RenderQuality::Full;
    return std::nullopt;
}

const char* ToString(RenderQuality quality) {
    switch (quality) {
        case RenderQuality::Light: return "light";
        case RenderQuality::Full: return "full";
        case RenderQuality::Auto: break;
    }
    return "auto";
}

RenderQuality ChooseRenderQuality(RenderQuality requested, glm::ivec2 drawableSize) {
    if (requested != RenderQuality::Auto) return requested;
#if defined(__EMSCRIPTEN__)
    (void)drawableSize;
    return RenderQuality::Light;
#else
    return std::min(drawableSize.x, drawableSize.y) < LightQualityShortSide ? RenderQuality::Light
                                                                              : RenderQuality::Full;
#endif
}

GameRenderer::~GameRenderer() {
    Shutdown();
}

void GameRenderer::Shutdown() {
    if (!_device) return;
    // The pipeline holds GL resources of this device: let it go while the context is alive.
    Rendering::ActiveRenderPipeline::Install(nullptr);
    Engine::Gfx::RenderSettings::Skybox().reset();
    _ui.reset();
    _context.reset();
    _device.reset();
}

bool GameRenderer::Init(GameBootstrap& game, glm::ivec2 size, Engine::Problems& problems,
                        RenderQuality quality) {
    _game = &game;
    _quality = ChooseRenderQuality(quality, size);
    Rendering::Passes::PostProcessSetup::RegisterLoader();
    const auto* db = game.Configuration();
    std::string path;
    if (db != nullptr)
        path = _quality == RenderQuality::Light ? db->CameraSetup().LightRenderPipeline.Path
                                                : db->CameraSetup().RenderPipeline.Path;
    if (path.empty())
        path = _quality == RenderQuality::Light ? Rendering::RavarUvorazavEdedu::WebPath
                                                : Rendering::RavarUvorazavEdedu::DefaultPath;
    auto asset = Rendering::RavarUvorazavEdedu::Load(path, problems);
    if (!asset) return false;
    // Wherever no fog paints the background the pipeline draws this sky.
    const Engine::Gfx::ShaderHandle sky = Engine::EngineShaders::Load(SkyShader);
    if (!sky) {
        problems.AddFileProblem(SkyShader, "expected the sky shader under the shader folder");
        return false;
    }
    Engine::Gfx::RenderSettings::Skybox() = std::make_shared<Engine::Gfx::Material>(sky, "Sky");
    _device = std::make_unique<Engine::Gfx::GlDevice>(size);
    _context = std::make_unique<Engine::Gfx::RenderContext>(*_device);
    _ui = std::make_unique<Engine::UI::UIRenderer>();
    Rendering::ActiveRenderPipeline::Install(std::move(asset));
    // The camera follow chooses the shadow distance for camp and field; the pipeline draws with it.
    Systems::CameraFollowSystem::SetShadowDistanceSink([](float distance) {
        if (const auto& installed = Rendering::ActiveRenderPipeline::Asset())
            installed->SetShadowDistance(distance);
    });
    return true;
}

void GameRenderer::Render(glm::ivec2 size) {
    if (!_device) return;
    // Flights and other batch jobs may still be moving transforms this frame reads.
    Engine::Jobs::CompleteTransformJobs();
    // The game lays out its screens and aims its flights at the size it is drawn at.
    Engine::Gfx::Camera::SetScreenSize(size);
    _device->SetBackbufferSize(size);
    const auto* state = _game != nullptr ? _game->State() : nullptr;
    const Engine::Gfx::Camera* camera = state != nullptr ? state->Camera().Get() : nullptr;
    if (camera != nullptr && camera->IsActiveAndEnabled()) {
        Engine::Gfx::CameraView view = camera->GetView();
        view.Rect = {0, 0, size.x, size.y};
        Rendering::ActiveRenderPipeline::Render(*_context, std::span(&view, 1));
    }
    _ui->Render(*_context, size);
    _context->Submit();
}

}  // namespace Tessel::Pellow::App
