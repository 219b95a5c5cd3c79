// The pipeline's screen effects, driven by a PostProcessSetup: ambient occlusion and global fog
// between the opaque and the transparent draws (RenderOpaquePostProcess), then bloom over a mip
// pyramid and colour grading through a baked lookup texture (baked again only when the grading
// settings change), composited onto the camera target
// (Render); the bloom's last, full-size combine happens inside the grading draw. Every full-screen draw is
// the procedural triangle with one pass of the uber post shader.
//
// Usage: the pipeline gets one pass per setup (PostProcessSetup::CreateStage) and calls it at both
// points of each camera; each entry point records into the pass's own command list ("Post FX"),
// runs it and clears it, and releases every temporary target it took.
// Errors: none reported. A missing setup does nothing; a missing occlusion or fog material skips
// that step; bloom switches itself off when it has nothing to do or the screen is too small; a
// setup without an uber shader records its targets but draws nothing into them.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/CameraView.h"
#include "engine/gfx/CommandList.h"
#include "engine/gfx/GfxTypes.h"
#include "engine/gfx/Handles.h"
#include "engine/gfx/RenderContext.h"
#include "engine/gfx/RenderTargetIdentifier.h"
#include "rendering/PostProcessStage.h"
#include "rendering/passes/PostProcessSetup.h"

namespace Tessel::Rendering::Passes {

class PostProcessPass final : public IPostProcessStage {
public:
    // Passes of the uber post shader, in file order.
    enum class Pass {
        BloomAdd = 0,
        BloomHorizontal = 1,
        BloomPrefilter = 2,
        BloomPrefilterFireflies = 3,
        BloomScatter = 4,
        BloomScatterFinal = 5,
        BloomVertical = 6,
        Copy = 7,
        ColorGradingNone = 8,
        ColorGradingACES = 9,
        ColorGradingNeutral = 10,
        ColorGradingReinhard = 11,
        ApplyColorGrading = 12,
        ApplyColorGradingWithLuma = 13,
        FinalRescale = 14,
        FXAA = 15,
        FXAAWithLuma = 16,
        // The grade with the bloom pyramid's top level ("_PostFXSource2") added or scattered in,
        // so the full-size bloom composite needs no pass and no target of its own.
        ApplyColorGradingWithBloom = 17,
        ApplyColorGradingWithScatteredBloom = 18,
        // BloomHorizontal and BloomVertical in one draw: the pyramid's levels after the first.
        BloomBlur = 19,
    };

    // The variant of the bloom combines and the grade that upsamples bicubically.
    static constexpr std::string_view BloomBicubicKeyword = "_BLOOM_BICUBIC";

    // Two textures per pyramid level (the horizontal half and the finished level).
    static constexpr int BloomPyramidNames = 32;
    static constexpr int MaxBloomPyramidLevels = BloomPyramidNames / 2;

    // `boundSetup` is the setup the pipeline's entry points (the IPostProcessStage overrides) use;
    // it must outlive the pass.
    explicit PostProcessPass(const PostProcessSetup* boundSetup = nullptr);
    ~PostProcessPass() override;
    PostProcessPass(const PostProcessPass&) = delete;
    PostProcessPass& operator=(const PostProcessPass&) = delete;

    // Draws into the world target; the occlusion and fog shaders read "_CameraDepthTexture", so the
    // pipeline must copy its depth for them to see the scene. Occlusion is drawn into a half-size
    // target first, after which the world target (see SetWorldTargets) is bound again.
    void RenderOpaquePostProcess(Engine::Gfx::RenderContext& context, const Engine::Gfx::CameraView& camera,
                                 const PostProcessSetup* settings, glm::ivec2 screenSize);
    // Bloom (when on) and grading of `sourceId`, ending with the camera target bound.
    void Render(Engine::Gfx::RenderContext& context, bool useHdr, const Engine::Gfx::CameraView& camera,
                const PostProcessSetup* settings, glm::ivec2 screenSize, int sourceId);

    void RenderOpaquePostProcess(Engine::Gfx::RenderContext& context, const Engine::Gfx::CameraView& camera,
                                 glm::ivec2 screenSize) override {
        RenderOpaquePostProcess(context, camera, _setup, screenSize);
    }
    void Render(Engine::Gfx::RenderContext& context, bool useHdr, const Engine::Gfx::CameraView& camera,
                glm::ivec2 screenSize, int sourceId) override {
        Render(context, useHdr, camera, _setup, screenSize, sourceId);
    }
    void Dispose() override;

    // The world's colour and depth targets by name id; the pipeline's "_CameraColorAttachment" and
    // "_CameraDepthAttachment" unless set.
    void SetWorldTargets(int colorId, int depthId) {
        _worldColorId = colorId;
        _worldDepthId = depthId;
    }

    // Name id of pyramid texture k (0..31): level i uses 2i (horizontal half) and 2i + 1.
    int BloomPyramidId(int k) const { return _bloomPyramidIds[static_cast<size_t>(k)]; }

private:
    // Builds the pyramid and returns the name id of its top level, left held and bound with its
    // intensity for the grade to combine; -1 when bloom is off.
    int DoBloom(const Engine::Gfx::RenderContext& context, bool useHdr, const Engine::Gfx::CameraView& camera,
                const PostProcessSetup& settings, glm::ivec2 screenSize, int sourceId);
    void DoFinal(const Engine::Gfx::RenderContext& context, bool useHdr,
                 const Engine::Gfx::CameraView& camera, const PostProcessSetup& settings, int sourceId,
                 int bloomId);
    // Everything the lookup-table bake reads; the table is baked again when any of it changes.
    struct GradingInputs {
        glm::vec4 ColorAdjustments{0.f}, ColorFilter{0.f}, WhiteBalance{0.f}, SplitToningShadows{0.f},
            SplitToningHighlights{0.f}, ChannelMixerRed{0.f}, ChannelMixerGreen{0.f}, ChannelMixerBlue{0.f},
            SMHShadows{0.f}, SMHMidtones{0.f}, SMHHighlights{0.f}, SMHRange{0.f};
        int LutResolution = 0, ToneMapping = 0;
        bool Hdr = false;  // the table indexed for HDR range
        Engine::Gfx::TextureFormat Format{};
        const Engine::Gfx::RenderContext* Context = nullptr;  // a new context has a new device
        uint64_t DeviceContents = 0;                          // the device's ContentsGeneration when baked
        friend bool operator==(const GradingInputs&, const GradingInputs&) = default;
    };
    static GradingInputs MakeGradingInputs(const Engine::Gfx::RenderContext& context, bool useHdr,
                                           const PostProcessSetup& settings);
    void SetGradingGlobals(const GradingInputs& inputs);
    void Draw(const Engine::Gfx::RenderTargetIdentifier& from, const Engine::Gfx::RenderTargetIdentifier& to,
              Pass pass, const PostProcessSetup& settings);
    void DrawFinal(const Engine::Gfx::RenderTargetIdentifier& from, const Engine::Gfx::CameraView& camera,
                   Pass pass, const PostProcessSetup& settings);
    void ExecuteBuffer(Engine::Gfx::RenderContext& context);

    Engine::Gfx::CommandList _cmd;
    // Ids of "_BloomPyramid0".."_BloomPyramid31", taken in order at creation. Kept as a table rather
    // than first-id-plus-k so a name registered elsewhere first cannot shift the others.
    std::array<int, BloomPyramidNames> _bloomPyramidIds{};
    const Engine::Gfx::BlendFactor _finalSourceBlend = Engine::Gfx::BlendFactor::One;
    const Engine::Gfx::BlendFactor _finalDestinationBlend = Engine::Gfx::BlendFactor::Zero;
    const PostProcessSetup* _setup = nullptr;
    // The baked lookup table, kept between frames, and what it was baked from.
    Engine::Gfx::RenderTargetHandle _lut;
    std::optional<GradingInputs> _bakedLut;
    int _worldColorId = -1, _worldDepthId = -1;
};

}  // namespace Tessel::Rendering::Passes
