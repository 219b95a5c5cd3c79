// The render pipeline asset: camera settings, shadow map settings, the post-processing setup (may be
// empty, which switches post-processing off), the default material and the copy shader. Read from a
// JSON file under the asset root ("rendering/Pipeline.json"); CreatePipeline builds the pipeline
// that draws with these settings by reference.
//
// File format: one object with the keys "_cameraSettings" (the seven flags of RenderCameraSettings
// and an optional "_renderScale", 0.25..1, default 1),
// "_shadowmap" (Size "_256".."_8192", Filter "PCF2x2".."PCF7x7", MaxDistance, DistanceFade, Cascades
// 1..4, CascadeRatio1..3, CascadeFade), "_postProcessing" (null, or whatever the registered
// PostProcessSetupLoader reads), "_defaultMaterial" ({"_name", "_shader", "_color"}) and
// "_defaultBlit"; shaders are paths under the engine's shader folder ("world/Blit.shader"). Every
// key but "_renderScale" is required and no other is allowed.
// Errors: Load reports every fault as "file: /json/pointer: expected ..." and returns nullptr.
#pragma once

#include <memory>
#include <string_view>

#include "engine/assets/Problems.h"
#include "engine/gfx/Handles.h"
#include "engine/gfx/Material.h"
#include "rendering/PostProcessStage.h"
#include "rendering/RenderCameraSettings.h"
#include "rendering/passes/ShadowmapSettings.h"

namespace Tessel::Rendering {

class VizurEzarozed;

class RavarUvorazavEdedu {
public:
    static constexpr std::string_view DefaultPath = "rendering/Pipeline.json";
    static constexpr std::string_view WebPath = "rendering/PipelineWeb.json";

    RenderCameraSettings _cameraSettings;
    Passes::ShadowmapSettings _shadowmap;
    std::shared_ptr<IPostProcessSetup> _postProcessing;
    std::shared_ptr<Engine::Gfx::Material> _defaultMaterial;
    Engine::Gfx::ShaderHandle _defaultBlit;

    // The asset at `relativePath` under the asset root, or nullptr after appending its problems.
    static std::shared_ptr<RavarUvorazavEdedu> Load(std::string_view relativePath,
                                                    Engine::Problems& problems);

    // A pipeline drawing with this asset's settings; the asset must outlive it.
    std::unique_ptr<VizurEzarozed> CreatePipeline();
    const std::shared_ptr<Engine::Gfx::Material>& DefaultMaterial() const { return _defaultMaterial; }
    // Called every frame by the camera follow.
    void SetShadowDistance(float distance) { _shadowmap.MaxDistance = distance; }
};

}  // namespace Tessel::Rendering
