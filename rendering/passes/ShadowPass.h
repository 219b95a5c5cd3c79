// The cascaded shadow map of the one shadowed sun: reserves the light while the pipeline sets up its
// lights, renders every cascade into one square depth atlas, and publishes the atlas, the per-tile
// matrices, the cascade spheres, filter data and fade parameters for the world shaders.
//
// Per camera: ReserveDirectionalShadows -> Render -> (the world samples the atlas) -> Clear. Without a
// reserved light Render still leaves a 1 x 1 atlas and "_CascadeCount" 0, so the shaders always have
// a defined target to sample.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/CommandList.h"
#include "engine/gfx/CullingResults.h"
#include "engine/gfx/LightSource.h"
#include "engine/gfx/RenderContext.h"
#include "rendering/passes/ShadowmapSettings.h"

namespace Tessel::Rendering::Passes {

class ShadowPass {
public:
    static constexpr int MaxShadowedDirectionalLightCount = 1;
    static constexpr int MaxCascades = ShadowmapSettings::MaxCascades;
    static constexpr std::array<std::string_view, 3> DirectionalFilterKeywords{
        "_DIRECTIONAL_PCF3", "_DIRECTIONAL_PCF5", "_DIRECTIONAL_PCF7"};
    static constexpr std::array<std::string_view, 2> CascadeBlendKeywords{"_CASCADE_BLEND_SOFT",
                                                                          "_CASCADE_BLEND_DITHER"};

    // Enables at once the global keywords the shadow pass sets for `settings` (the filter and the
    // cascade blend), so the world shaders' variants can be built before the first shadowed frame.
    static void ApplyKeywords(const ShadowmapSettings& settings);

    struct ShadowedDirectionalLight {
        int VisibleLightIndex = 0;
        float SlopeScaleBias = 0.f;
        float NearPlaneOffset = 0.f;
    };

    ShadowPass() : _cmd("Shadows") {}

    // The light's shadow data for the shaders: (strength, first atlas tile, normal bias, -1) when it
    // casts shadows into the view; (-strength, 0, 0, -1) when it could but nothing is in range;
    // (0, 0, 0, -1) when it casts none or a light is already reserved.
    glm::vec4 ReserveDirectionalShadows(const Engine::Gfx::LightSource& light, int visibleLightIndex,
                                        int cascades, const Engine::Gfx::CullingResults& cullingResults);
    void Render(Engine::Gfx::RenderContext& context, const Engine::Gfx::CullingResults& cullingResults,
                const ShadowmapSettings& settings);
    // Releases the atlas on the pipeline's list and forgets the reservation.
    void Clear(Engine::Gfx::CommandList& pipelineCmd);
    void Dispose();

    // Clip space of one cascade to its tile of the atlas, in texture coordinates and depth 0..1.
    static glm::mat4 ConvertToAtlasMatrix(const glm::mat4& m, glm::vec2 offset, float scale,
                                          bool reversedZBuffer);

    int ShadowedDirectionalLightCount() const { return _shadowedDirLightCount; }
    const glm::vec4& AtlasSizes() const { return _atlasSizes; }
    const ShadowedDirectionalLight& ShadowedLight(int index) const {
        return _shadowedDirectionalLights[index];
    }
    static const std::array<glm::mat4, MaxCascades>& DirectionalShadowMatrices() {
        return s_dirShadowMatrices;
    }
    static const std::array<glm::vec4, MaxCascades>& CascadeCullingSpheres() {
        return s_cascadeCullingSpheres;
    }
    static const std::array<glm::vec4, MaxCascades>& CascadeData() { return s_cascadeData; }

private:
    void RenderDirectionalShadows(Engine::Gfx::RenderContext& context,
                                  const Engine::Gfx::CullingResults& cullingResults,
                                  const ShadowmapSettings& settings);
    void RenderDirectionalShadows(int index, int split, int tileSize, Engine::Gfx::RenderContext& context,
                                  const Engine::Gfx::CullingResults& cullingResults,
                                  const ShadowmapSettings& settings);
    void SetCascadeData(int index, const glm::vec4& cullingSphere, float tileSize,
                        const ShadowmapSettings& settings);
    void SetKeywords(std::span<const std::string_view> keywords, int enabledIndex);
    void ExecuteBuffer(Engine::Gfx::RenderContext& context);

    int _shadowedDirLightCount = 0;
    glm::vec4 _atlasSizes{0.f};
    std::array<ShadowedDirectionalLight, MaxShadowedDirectionalLightCount> _shadowedDirectionalLights{};
    Engine::Gfx::CommandList _cmd;

    // Filled per cascade and uploaded whole, so shaders never see a stale tail.
    static inline std::array<glm::vec4, MaxCascades> s_cascadeCullingSpheres{};
    static inline std::array<glm::vec4, MaxCascades> s_cascadeData{};
    static inline std::array<glm::mat4, std::size_t{MaxCascades} * MaxShadowedDirectionalLightCount>
        s_dirShadowMatrices{};
};

}  // namespace Tessel::Rendering::Passes
