// The engine's seat for the active render pipeline: a pipeline asset is installed (by a
// SceneRenderPipeline when it is enabled), and the host renders each frame through it.
//
// Usage (the host, once per frame after the scene update):
//   if (!Tessel::Rendering::ActiveRenderPipeline::Render(context, cameras)) { /* nothing installed */ }
// The pipeline is built from the asset on the first frame and rebuilt when another asset is
// installed; the old one is disposed then. Reset between tests.
#pragma once

#include <memory>
#include <span>

#include "engine/gfx/CameraView.h"
#include "engine/gfx/RenderContext.h"
#include "rendering/RavarUvorazavEdedu.h"
#include "rendering/VizurEzarozed.h"

namespace Tessel::Rendering {

class ActiveRenderPipeline {
public:
    // Installing the asset already installed keeps its pipeline; nullptr uninstalls.
    static void Install(std::shared_ptr<RavarUvorazavEdedu> asset);
    static const std::shared_ptr<RavarUvorazavEdedu>& Asset();
    // The pipeline of the installed asset, built on first use; nullptr when none is installed.
    static VizurEzarozed* Pipeline();
    // False when no pipeline is installed (nothing was drawn).
    static bool Render(Engine::Gfx::RenderContext& context, std::span<const Engine::Gfx::CameraView> cameras);
};

}  // namespace Tessel::Rendering
