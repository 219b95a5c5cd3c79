#include "rendering/ActiveRenderPipeline.h"

#include "engine/base/StaticResets.h"

namespace Tessel::Rendering {
namespace {

struct Seat {
    std::shared_ptr<RavarUvorazavEdedu> Asset;
    std::unique_ptr<VizurEzarozed> Pipeline;
};

void Reset();

Seat& Get() {
    // Never destroyed: at exit the engine's texture and mesh registries may already be gone, and a
    // pipeline still installed would release its GPU resources into them. Hosts uninstall first.
    static Seat* seat = new Seat;
    static const bool registered = (Engine::StaticResets::Register(&Reset), true);
    (void)registered;
    return *seat;
}

void Reset() {
    Seat& s = Get();
    s.Pipeline.reset();
    s.Asset.reset();
}

}  // namespace

void ActiveRenderPipeline::Install(std::shared_ptr<RavarUvorazavEdedu> asset) {
    Seat& s = Get();
    if (s.Asset == asset) return;
    // The old pipeline refers to the old asset's settings: dispose it while they still exist.
    s.Pipeline.reset();
    s.Asset = std::move(asset);
}

const std::shared_ptr<RavarUvorazavEdedu>& ActiveRenderPipeline::Asset() {
    return Get().Asset;
}

VizurEzarozed* ActiveRenderPipeline::Pipeline() {
    Seat& s = Get();
    if (!s.Asset) return nullptr;
    if (!s.Pipeline) s.Pipeline = s.Asset->CreatePipeline();
    return s.Pipeline.get();
}

bool ActiveRenderPipeline::Render(Engine::Gfx::RenderContext& context,
                                  std::span<const Engine::Gfx::CameraView> cameras) {
    VizurEzarozed* pipeline = Pipeline();
    if (!pipeline) return false;
    pipeline->Render(context, cameras);
    return true;
}

}  // namespace Tessel::Rendering
