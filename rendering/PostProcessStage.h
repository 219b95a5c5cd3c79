// The seam between the render pipeline and post-processing. The pipeline knows a post-processing
// setup only through IPostProcessSetup (the textures it binds for the world shaders, whether a global
// fog replaces the sky) and drives its pass through IPostProcessStage at two points of a camera:
// between the opaque and the transparent draws, and after the world, ending with the composite onto
// the camera target.
//
// The post-processing module implements both and registers a loader once at start-up, before the
// pipeline asset is read:
//   Tessel::Rendering::PostProcessSetupLoader::Set(&MyPostSetup::LoadFromPipelineAsset);
// A pipeline asset whose "_postProcessing" is null runs without post-processing: the world is then
// composited by the pipeline itself.
#pragma once

#include <memory>

#include <glm/vec2.hpp>

#include "engine/assets/JsonReader.h"
#include "engine/gfx/CameraView.h"
#include "engine/gfx/Handles.h"
#include "engine/gfx/RenderContext.h"

namespace Tessel::Rendering {

// One pipeline's post-processing pass. Each entry point records into its own command list and runs
// it on the context; temporary targets it takes are released before it returns (the composite may
// keep none).
class IPostProcessStage {
public:
    virtual ~IPostProcessStage() = default;

    // Called after the opaque draws (and the optional attachment copies), with the world target bound.
    virtual void RenderOpaquePostProcess(Engine::Gfx::RenderContext& context,
                                         const Engine::Gfx::CameraView& camera, glm::ivec2 screenSize) = 0;
    // Called after the transparent draws with the world colour buffer as `sourceId`; must end with
    // the camera target bound and the final picture in it.
    virtual void Render(Engine::Gfx::RenderContext& context, bool useHdr,
                        const Engine::Gfx::CameraView& camera, glm::ivec2 screenSize, int sourceId) = 0;
    virtual void Dispose() = 0;
};

// What the pipeline reads of a post-processing setup asset.
class IPostProcessSetup {
public:
    virtual ~IPostProcessSetup() = default;

    // The environment cube map, the puddle noise and the ground map the world shaders sample; an
    // empty handle leaves the shaders on the grey fallback.
    virtual Engine::Gfx::TextureHandle EnvironmentTexture() const = 0;
    virtual Engine::Gfx::TextureHandle PuddleNoise() const = 0;
    virtual Engine::Gfx::TextureHandle GroundMap() const = 0;
    // A global fog is set and switched on: it paints the background, so the sky is not drawn.
    virtual bool HasGlobalFog() const = 0;
    // A pass bound to this setup, one per pipeline; the setup must outlive it.
    virtual std::unique_ptr<IPostProcessStage> CreateStage() = 0;
};

// Reads the "_postProcessing" value of a pipeline asset (usually the path of the setup's own file).
// Problems go to the reader's problem list; nullptr after any problem.
class PostProcessSetupLoader {
public:
    using LoadFn = std::shared_ptr<IPostProcessSetup> (*)(const Engine::JsonReader& value);

    static void Set(LoadFn load);
    // nullptr until a loader is set.
    static LoadFn Get();
};

}  // namespace Tessel::Rendering
