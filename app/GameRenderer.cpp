#include "app/GameRenderer.h"

#include "engine/gfx/Camera.h"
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

GameRenderer::~GameRenderer() {
    Shutdown();
}

void GameRenderer::Shutdown() {
    if (!_device) return;
    // The pipeline holds GL resources of this device: let it go while the context is alive.
    Rendering::ActiveRenderPipeline::Install(nullptr);
    _ui.reset();
    _context.reset();
    _device.reset();
}

bool GameRenderer::Init(GameBootstrap& game, glm::ivec2 size, Engine::Problems& problems) {
    _game = &game;
    Rendering::Passes::PostProcessSetup::RegisterLoader();
    const auto* db = game.Configuration();
    const std::string path = db != nullptr ? db->CameraSetup().RenderPipeline.Path
                                           : std::string(Rendering::RavarUvorazavEdedu::DefaultPath);
    auto asset = Rendering::RavarUvorazavEdedu::Load(path, problems);
    if (!asset) return false;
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
