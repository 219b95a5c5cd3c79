#include "app/GameRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "engine/fx/EngineShaders.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/CommandList.h"
#include "engine/gfx/CullingResults.h"
#include "engine/gfx/RenderSettings.h"
#include "engine/gfx/RenderWorld.h"
#include "engine/gfx/Shader.h"
#include "engine/host/ProcessMemory.h"
#include "engine/scene/TransformBatch.h"
#include "game/GameBootstrap.h"
#include "game/GlobalState.h"
#include "game/db/CameraSettings.h"
#include "game/db/DbManager.h"
#include "rendering/ActiveRenderPipeline.h"
#include "rendering/RavarUvorazavEdedu.h"
#include "rendering/passes/PostProcessSetup.h"
#include "rendering/passes/ShadowPass.h"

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
        case RenderQuality::Light:
            return "light";
        case RenderQuality::Full:
            return "full";
        case RenderQuality::Auto:
            break;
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
    // The next device (a restored context) has none of these programs: it warms up again before its
    // first picture, or every program would be compiled at its first draw in play. A warm-up cut short
    // starts again.
    _warm = false;
    _warmStarted = false;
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
    _device->SetProgramCache(_programCache);
    _context = std::make_unique<Engine::Gfx::RenderContext>(*_device);
    _ui = std::make_unique<Engine::UI::UIRenderer>();
    Rendering::ActiveRenderPipeline::Install(std::move(asset));
    return true;
}

std::filesystem::path GameRenderer::DefaultProgramCache() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/')
        return std::filesystem::path(xdg) / "pellow" / "programs";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        return std::filesystem::path(home) / ".cache" / "pellow" / "programs";
    return {};
}

void GameRenderer::Present(glm::ivec2 size) {
    if (!_warm && !_loadingShown) {
        RenderLoadingPicture(size);
        _loadingShown = true;
        return;
    }
    Render(size);
}

void GameRenderer::RenderLoadingPicture(glm::ivec2 size) {
    if (!_device) return;
    _device->SetBackbufferSize(size);
    Engine::Gfx::CommandList cmd("Loading");
    cmd.SetRenderTarget(Engine::Gfx::RenderTargetIdentifier::CameraTarget(),
                        Engine::Gfx::LoadAction::DontCare, Engine::Gfx::StoreAction::Store);
    cmd.SetViewport({0, 0, size.x, size.y});
    // The sky's horizon colour: the game fades in from it.
    cmd.ClearRenderTarget(true, true, glm::vec4(0.80f, 0.87f, 0.95f, 1.f));
    _context->ExecuteCommandList(cmd);
    _context->Submit();
}

bool GameRenderer::IsPipelineShader(const Engine::Gfx::Shader& shader) {
    return shader.Name().starts_with("Hidden/");
}

bool GameRenderer::NamesAnUnsetPipelineKeyword(const Engine::Gfx::Shader& shader, int pass,
                                               uint32_t variant) {
    // The shadow filter and cascade blend keywords are the pipeline's alone, set for the whole run
    // (a material never sets them): a variant with one that is not set is never drawn. The light
    // preset's filter is "none of them", which leaves each filter variant reachable otherwise.
    using Rendering::Passes::ShadowPass;
    for (const std::string& keyword : shader.VariantKeywords(pass, variant)) {
        const auto owned = [&keyword](const auto& keywords) {
            return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
        };
        if ((owned(ShadowPass::DirectionalFilterKeywords) || owned(ShadowPass::CascadeBlendKeywords)) &&
            !Engine::Gfx::Shader::IsKeywordEnabled(keyword))
            return true;
    }
    return false;
}

int GameRenderer::DefaultCompileThreads() {
    // A third of the cores, at most four: on a software renderer each thread takes about 4 MB more
    // at the warm-up's peak, and beyond four the start gets little quicker.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores / 3, 0, 4);
}

int GameRenderer::IssueWarmUpAhead() {
    if (!_device || _warm || _warmStarted) return 0;
    QueueWarmUp();
    return _device->StartWarmUpBuilds();
}

int GameRenderer::StartWarmUp(glm::ivec2 size) {
    if (!_device || _warm || _warmStarted) return 0;
    RecordWarmUp(size);
    return _device->StartWarmUpBuilds();
}

int GameRenderer::WarmUpPending() const {
    return _device && _warmStarted && !_warm ? _device->WarmUpBuildsPending() : 0;
}

int GameRenderer::WarmUp(glm::ivec2 size) {
    if (!_device) return 0;
    if (!_warmStarted) RecordWarmUp(size);
    _warm = true;
    std::vector<std::unique_ptr<Engine::Gfx::SharedGlContext>> contexts;
    for (int i = 0; i < _compileThreads && _makeContext; ++i)
        if (auto context = _makeContext())
            contexts.push_back(std::move(context));
        else
            break;
    const int built = _device->EndWarmUp(contexts);
    contexts.clear();
    // The driver's compilers leave a heap of freed working memory behind.
    Engine::ProcessMemory::ReleaseFreeMemory();
    return built;
}

void GameRenderer::RecordWarmUp(glm::ivec2 size) {
    _warmStarted = true;
    // Again if queued ahead: shaders the game loaded since then get theirs (the rest are queued already).
    QueueWarmUp();
    // The first picture, recorded: the pipeline's passes its settings select and the state of every
    // draw, for the device to build and translate with the rest.
    DrawFrame(size);
    // Shaders the picture loaded as it went (the text's, with the first text drawn) get their other
    // passes and variants too; then what the picture did not show is drawn as samples.
    QueueWarmUp();
    DrawUnseen();
}

void GameRenderer::QueueWarmUp() {
    if (!_device->WarmingUp()) _device->BeginWarmUp();
    // The keywords the pipeline sets while drawing (the shadow filter), set now.
    if (const auto& asset = Rendering::ActiveRenderPipeline::Asset())
        Rendering::Passes::ShadowPass::ApplyKeywords(asset->_shadowmap);
    const Engine::Gfx::KeywordSet& global = Engine::Gfx::Shader::GlobalKeywords();
    for (const Engine::Gfx::ShaderHandle handle : Engine::Gfx::Shader::Loaded()) {
        const Engine::Gfx::Shader* shader = Engine::Gfx::Shader::Get(handle);
        // The pipeline's own full-screen shaders hold a pass for every setting (each tonemapper, FXAA
        // with and without luma, each bloom combine), but its settings are fixed for the run: the
        // recorded first picture asks for the passes the settings select, and only those are built
        // (about half of them; ~135 ms and 1 MB of driver memory each on a software renderer).
        if (IsPipelineShader(*shader)) continue;
        for (int pass = 0; pass < shader->PassCount(); ++pass)
            for (const uint32_t variant : shader->ReachableVariants(pass, global))
                if (!NamesAnUnsetPipelineKeyword(*shader, pass, variant))
                    _device->PrepareProgram(handle, pass, variant);
    }
}

void GameRenderer::DrawUnseen() {
    // Every renderer of the scene, shown in the first picture or not (the flame before it fires, the
    // particles before they are emitted, a building's bar before it fills), once with each pass of
    // its materials the pipeline draws by LightMode: its mesh, textures and blending as play will
    // draw them, in the targets the recorded picture drew that LightMode into.
    Engine::Gfx::CullingResults everything;
    everything.Success = true;
    const auto& renderers = Engine::Gfx::RenderWorld::Renderers();
    everything.VisibleRenderers.assign(renderers.begin(), renderers.end());
    std::vector<std::string> lightModes;
    for (const Engine::Gfx::ShaderHandle handle : Engine::Gfx::Shader::Loaded()) {
        const Engine::Gfx::Shader* shader = Engine::Gfx::Shader::Get(handle);
        for (int pass = 0; pass < shader->PassCount(); ++pass)
            if (const std::string& tag = shader->Pass(pass).Tag("LightMode");
                !tag.empty() && std::find(lightModes.begin(), lightModes.end(), tag) == lightModes.end())
                lightModes.push_back(tag);
    }
    _device->BeginSampleDraws();
    for (const std::string& tag : lightModes)
        _context->DrawRenderers(
            everything,
            Engine::Gfx::DrawingSettings(Engine::Gfx::ShaderTagId(tag), Engine::Gfx::SortingCriteria::None),
            Engine::Gfx::FilteringSettings{});
    _context->Submit();
    _device->EndSampleDraws();
}

void GameRenderer::Render(glm::ivec2 size) {
    if (!_device) return;
    if (!_warm) WarmUp(size);
    DrawFrame(size);
}

void GameRenderer::DrawFrame(glm::ivec2 size) {
    // Flights and other batch jobs may still be moving transforms this frame reads.
    Engine::Jobs::CompleteTransformJobs();
    // The game lays out its screens and aims its flights at the size it is drawn at.
    Engine::Gfx::Camera::SetScreenSize(size);
    _device->SetBackbufferSize(size);
    const auto* state = _game != nullptr ? _game->State() : nullptr;
    // A new level: the last one's meshes and the driver's work on them are freed, and glibc would
    // keep those pages for the rest of the run (about 9 MB over ten levels on llvmpipe).
    if (state != nullptr && state->BattleState.IslandId != _drawnLevel) {
        if (_drawnLevel >= 0) Engine::ProcessMemory::ReleaseFreeMemory();
        _drawnLevel = state->BattleState.IslandId;
    }
    const Engine::Gfx::Camera* camera = state != nullptr ? state->Camera().Get() : nullptr;
    // The camera follow chooses the shadow distance for camp and field; the pipeline draws with it.
    if (state != nullptr && state->WorldRenderState.ShadowDistance)
        if (const auto& installed = Rendering::ActiveRenderPipeline::Asset())
            installed->SetShadowDistance(*state->WorldRenderState.ShadowDistance);
    if (camera != nullptr && camera->IsActiveAndEnabled()) {
        Engine::Gfx::CameraView view = camera->GetView();
        view.Rect = {0, 0, size.x, size.y};
        Rendering::ActiveRenderPipeline::Render(*_context, std::span(&view, 1));
    }
    _ui->Render(*_context, size);
    _context->Submit();
}

}  // namespace Tessel::Pellow::App
