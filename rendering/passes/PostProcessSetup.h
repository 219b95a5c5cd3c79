// The post-processing asset: ambient occlusion, global fog, bloom, colour grading and tone mapping
// settings, the uber post shader and the environment textures the world shaders sample. Read from a
// JSON file under the asset root (assets/rendering/post/*.json); a pipeline asset names that file in
// its "_postProcessing" key once RegisterLoader has run.
//
// File format: one object with every field below by its name ("_lutSize", "_bloom", ...); enums by
// name ("_32", "Scattering", "ACES"); colours as [r, g, b, a]; shaders as paths under the engine's
// shader folder; textures as asset paths or null (the cube map: null, one PNG or six face PNGs);
// materials as {"_name", "_shader", optional "_properties": {name: number or [4 numbers]}} or null.
// Errors: Load reports every fault as "file: /json/pointer: expected ..." and returns nullptr.
#pragma once

#include <memory>
#include <string_view>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/JsonReader.h"
#include "engine/assets/Problems.h"
#include "engine/gfx/Handles.h"
#include "engine/gfx/Material.h"
#include "rendering/PostProcessStage.h"

namespace Tessel::Rendering::Passes {

class PostProcessSetup final : public IPostProcessSetup {
public:
    static constexpr std::string_view DefaultPath = "rendering/post/PostProcessSetup.json";
    static constexpr std::string_view WebPath = "rendering/post/PostProcessSetupWeb.json";

    enum class LutSize { _16 = 16, _32 = 32, _64 = 64 };

    struct BloomSettings {
        enum class Mode { Additive = 0, Scattering = 1 };
        bool Active = false;  // off: no bloom at all, whatever the other values say
        bool IgnoreRenderScale = false;
        int MaxIterations = 0;
        int DownscaleLimit = 0;  // texels
        bool BicubicUpsampling = false;
        float Threshold = 0.f;  // gamma space
        float ThresholdKnee = 0.f;
        float Intensity = 0.f;
        bool FadeFireflies = false;
        Mode mode = Mode::Additive;
        float scatter = 0.5f;
    };

    struct ColorAdjustmentsSettings {
        float PostExposure = 0.f;  // stops
        float Contrast = 0.f;      // percent
        glm::vec4 ColorFilter{1.f};
        float HueShift = 0.f;    // degrees
        float Saturation = 0.f;  // percent
    };

    struct WhiteBalanceSettings {
        float Temperature = 0.f;
        float Tint = 0.f;
    };

    struct SplitToningSettings {
        glm::vec4 Shadows{0.5f, 0.5f, 0.5f, 1.f};
        glm::vec4 Highlights{0.5f, 0.5f, 0.5f, 1.f};
        float Balance = 0.f;  // percent
    };

    struct ChannelMixerSettings {
        glm::vec3 Red{1.f, 0.f, 0.f};
        glm::vec3 Green{0.f, 1.f, 0.f};
        glm::vec3 Blue{0.f, 0.f, 1.f};
    };

    struct ShadowsMidtonesHighlightsSettings {
        glm::vec4 Shadows{1.f};
        glm::vec4 Midtones{1.f};
        glm::vec4 Highlights{1.f};
        float ShadowsStart = 0.f;
        float ShadowsEnd = 0.3f;
        float HighlightsStart = 0.55f;
        float HighLightsEnd = 1.f;
    };

    struct ToneMappingSettings {
        enum class Mode { None = 0, ACES = 1, Neutral = 2, Reinhard = 3 };
        Mode mode = Mode::None;
    };

    struct EnvironmentMapSettings {
        bool Enabled = false;  // kept for the asset; the textures are bound whenever set
        Engine::Gfx::TextureHandle Texture;
        Engine::Gfx::TextureHandle PuddleNoise;
        Engine::Gfx::TextureHandle ZevarIvodurIvu;
        glm::vec4 FogColor{0.f};
        bool EnableFog = false;
        float FogDistance = 0.f;
        std::shared_ptr<Engine::Gfx::Material> GlobalFog;
    };

    struct SSAOSettings {
        bool Enabled = false;
        float Intensity = 0.f;
        float Area = 0.f;
        float Falloff = 0.f;
        float Radius = 0.f;
        float TemporalBlending = 0.f;  // kept for the asset; there is no history buffer
        float TemporalResponse = 0.f;
        std::shared_ptr<Engine::Gfx::Material> Material;
    };

    // Settings of the gun's fluid fire; nothing reads them yet.
    struct FireSimulationSettings {};

    Engine::Gfx::ShaderHandle _uberPostProcessShader;
    LutSize _lutSize = LutSize::_32;
    BloomSettings _bloom;
    ColorAdjustmentsSettings _colorAdjustments;
    WhiteBalanceSettings _whiteBalance;
    SplitToningSettings _splitToning;
    ChannelMixerSettings _channelMixer;
    ShadowsMidtonesHighlightsSettings _shadowsMidtonesHighlights;
    ToneMappingSettings _toneMapping;
    EnvironmentMapSettings _environmentMap;
    SSAOSettings _ssaoSettings;
    std::shared_ptr<FireSimulationSettings> _fireSimulationSettings;

    PostProcessSetup() = default;
    PostProcessSetup(const PostProcessSetup&) = delete;
    PostProcessSetup& operator=(const PostProcessSetup&) = delete;

    // The asset at `relativePath` under the asset root, or nullptr after appending its problems.
    static std::shared_ptr<PostProcessSetup> Load(std::string_view relativePath, Engine::Problems& problems);
    // Reads a pipeline asset's "_postProcessing" value: the path of a setup file, or a setup object
    // written inline. Problems go to the reader's list; nullptr after any.
    static std::shared_ptr<IPostProcessSetup> LoadFromPipelineAsset(const Engine::JsonReader& value);
    // Lets pipeline assets name setups; call once at start-up before any pipeline asset is read.
    static void RegisterLoader();

    // The post material, made from the uber shader on first use; nullptr while no shader is set.
    Engine::Gfx::Material* Material() const;

    int LutResolution() const { return static_cast<int>(_lutSize); }
    const BloomSettings& Bloom() const { return _bloom; }
    const ColorAdjustmentsSettings& ColorAdjustments() const { return _colorAdjustments; }
    const WhiteBalanceSettings& WhiteBalance() const { return _whiteBalance; }
    const SplitToningSettings& SplitToning() const { return _splitToning; }
    const ChannelMixerSettings& ChannelMixer() const { return _channelMixer; }
    const ShadowsMidtonesHighlightsSettings& ShadowsMidtonesHighlights() const {
        return _shadowsMidtonesHighlights;
    }
    const ToneMappingSettings& ToneMapping() const { return _toneMapping; }
    const EnvironmentMapSettings& EnvironmentMap() const { return _environmentMap; }
    const SSAOSettings& SSAO() const { return _ssaoSettings; }

    // What the pipeline reads.
    Engine::Gfx::TextureHandle EnvironmentTexture() const override { return _environmentMap.Texture; }
    Engine::Gfx::TextureHandle PuddleNoise() const override { return _environmentMap.PuddleNoise; }
    Engine::Gfx::TextureHandle GroundMap() const override { return _environmentMap.ZevarIvodurIvu; }
    // Fog switched off leaves its material idle: the sky must be drawn then.
    bool HasGlobalFog() const override {
        return _environmentMap.EnableFog && _environmentMap.GlobalFog != nullptr;
    }
    std::unique_ptr<IPostProcessStage> CreateStage() override;

private:
    // Reads a setup object (the file's root or an inline value) into this asset.
    void Read(const Engine::JsonReader& root);

    // Cached, hidden and never saved; rebuilt if the shader changes.
    mutable std::unique_ptr<Engine::Gfx::Material> _material;
};

}  // namespace Tessel::Rendering::Passes
