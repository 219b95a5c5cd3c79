// The game's forward render pipeline. For each camera: cull, set up the one sun and its cascaded
// shadow map, draw the world (passes tagged "RivuzOriro") into an intermediate colour and depth buffer
// or straight into the camera target, optionally copy colour and depth into sampleable textures, run
// post-processing (or composite the intermediate buffer itself), then draw world-space UI (passes
// tagged "ZoruzOzuzeVA") on top, after every other draw.
//
// Usage: built by RavarUvorazavEdedu::CreatePipeline (or ActiveRenderPipeline); the host calls
// Render(context, cameras) once per frame. The settings objects are referenced, not copied, so edits
// to them (the camera follow's SetShadowDistance) take effect on the next frame.
// Errors: a camera that cannot be culled is skipped with the log line "Can't get culling params".
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/CameraView.h"
#include "engine/gfx/CommandList.h"
#include "engine/gfx/CullingResults.h"
#include "engine/gfx/GfxTypes.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderContext.h"
#include "rendering/PostProcessStage.h"
#include "rendering/RenderCameraSettings.h"
#include "rendering/passes/ShadowPass.h"
#include "rendering/passes/ShadowmapSettings.h"

namespace Tessel::Rendering {

class VizurEzarozed {
public:
    static constexpr std::string_view WorldPassTag = "RivuzOriro";
    static constexpr std::string_view WorldUIPassTag = "ZoruzOzuzeVA";
    static constexpr int MaxDirectionalLightCount = 1;

    VizurEzarozed(RenderCameraSettings& cameraSettings, Passes::ShadowmapSettings& shadowmap,
                  std::shared_ptr<IPostProcessSetup> postProcessing, Engine::Gfx::ShaderHandle defaultBlit);
    ~VizurEzarozed();
    VizurEzarozed(const VizurEzarozed&) = delete;
    VizurEzarozed& operator=(const VizurEzarozed&) = delete;

    // Renders every camera in list order.
    void Render(Engine::Gfx::RenderContext& context, std::span<const Engine::Gfx::CameraView> cameras);
    void Dispose();

    // Engine switches the pipeline sets when it is created (no other code reads them yet).
    static bool SrpBatcherEnabled() { return s_srpBatcher; }
    static bool LightsUseLinearIntensity() { return s_linearIntensity; }
    // Whether copies are direct texture copies; decided by the first context the pipeline renders with.
    static bool CopyTextureSupported() { return s_copyTextureSupported > 0; }

    Engine::Gfx::TextureHandle WhiteTexture() const { return _whiteTexture; }
    const Passes::ShadowPass& ShadowPass() const { return _shadowPass; }
    // The last camera's culling (kept until the next camera is rendered).
    const Engine::Gfx::CullingResults& CullingResults() const { return _cullingResults; }

private:
    void RenderCamera(Engine::Gfx::RenderContext& context, const Engine::Gfx::CameraView& camera);
    void CullLights();
    void SetupDirectionalLight(int index, int visibleIndex, const Engine::Gfx::VisibleLight& light);
    void Setup(Engine::Gfx::RenderContext& context, const Engine::Gfx::CameraView& camera);
    void DrawWorld(Engine::Gfx::RenderContext& context, const Engine::Gfx::CameraView& camera);
    void CopyAttachments(Engine::Gfx::RenderContext& context);
    void Draw(const Engine::Gfx::RenderTargetIdentifier& from, const Engine::Gfx::RenderTargetIdentifier& to,
              bool isDepth);
    void DrawFinal(const Engine::Gfx::CameraView& camera);
    void DrawWorldUI(Engine::Gfx::RenderContext& context);
    void Submit(Engine::Gfx::RenderContext& context);
    void ExecuteBuffer(Engine::Gfx::RenderContext& context);
    Engine::Gfx::TextureFormat ColorFormat(const Engine::Gfx::RenderContext& context) const;

    RenderCameraSettings& _cameraSettings;
    Passes::ShadowmapSettings& _shadowmap;
    std::shared_ptr<IPostProcessSetup> _postProcessing;
    std::unique_ptr<Engine::Gfx::Material> _blit;
    Passes::ShadowPass _shadowPass;
    std::unique_ptr<IPostProcessStage> _postProcessPass;
    Engine::Gfx::CommandList _cmd;
    const Engine::Gfx::BlendFactor _finalSourceBlend = Engine::Gfx::BlendFactor::One;
    const Engine::Gfx::BlendFactor _finalDestinationBlend = Engine::Gfx::BlendFactor::Zero;
    Engine::Gfx::TextureHandle _whiteTexture;

    // Per camera; reused so a frame allocates nothing beyond the temporary targets.
    Engine::Gfx::CullingResults _cullingResults;
    bool _useIntermediate = false;
    glm::ivec2 _size{0};
    bool _disposed = false;

    static inline std::array<glm::vec4, MaxDirectionalLightCount> s_dirLightColors{};
    static inline std::array<glm::vec4, MaxDirectionalLightCount> s_dirLightDirectionsAndMasks{};
    static inline std::array<glm::vec4, MaxDirectionalLightCount> s_dirLightShadowData{};
    static inline bool s_srpBatcher = false;
    static inline bool s_linearIntensity = false;
    static inline int s_copyTextureSupported = -1;  // -1 until decided
    friend struct PipelineStaticsReset;
};

}  // namespace Tessel::Rendering
