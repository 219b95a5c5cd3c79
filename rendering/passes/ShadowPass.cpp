/*
 * Turns a light reserved earlier in the frame into tiles of a depth atlas and the shader globals
 * needed to sample them. ReserveDirectionalShadows records the light in a slot, and Render reads
 * that slot, so the reservation must come first and Clear must end the cycle before the slot can
 * be taken again. Commands gather in _cmd and reach the context only through ExecuteBuffer, while
 * shadow draws go to the context directly, which makes the flush points part of the logic. The
 * per-cascade arrays are static, hence shared by every ShadowPass instance, and are uploaded after
 * the cascade loop has filled them.
 */
#include "rendering/passes/ShadowPass.h"

#include <algorithm>

#include <glm/gtc/matrix_access.hpp>

#include "engine/gfx/Bounds.h"
#include "engine/gfx/Shader.h"

namespace Tessel::Rendering::Passes {
namespace {

using namespace Engine::Gfx;

struct ShadowIds {
    int Atlas = Shader::PropertyToID("_DirectionalShadowAtlas");
    int Matrices = Shader::PropertyToID("_DirectionalShadowMatrices");
    int CascadeCount = Shader::PropertyToID("_CascadeCount");
    int CullingSpheres = Shader::PropertyToID("_CascadeCullingSpheres");
    int CascadeData = Shader::PropertyToID("_CascadeData");
    int AtlasSize = Shader::PropertyToID("_ShadowAtlasSize");
    int DistanceFade = Shader::PropertyToID("_ShadowDistanceFade");
    int Pancaking = Shader::PropertyToID("_ShadowPancaking");
};

// A function-local static, so the names are resolved on the first call and not during static
// initialization, and later calls reuse the ids.
const ShadowIds& ShadowId() {
    static const ShadowIds ids;
    return ids;
}

RenderTargetDesc AtlasDesc(int size) {
    return {.Width = size, .Height = size, .Format = TextureFormat::Depth32F, .Filter = FilterMode::Bilinear};
}

// A zero or negative setting would put an infinity into the shaders; the smallest sensible value
// keeps the fade a hard edge instead.
float SafeInverse(float v) {
    return 1.f / std::max(v, 1e-5f);
}

}  // namespace

glm::vec4 ShadowPass::ReserveDirectionalShadows(const LightSource& light, int visibleLightIndex, int cascades,
                                                const CullingResults& cullingResults) {
    if (_shadowedDirLightCount >= MaxShadowedDirectionalLightCount || light.Shadows == LightShadows::None ||
        light.ShadowStrength <= 0.f)
        return {0.f, 0.f, 0.f, -1.f};
    Bounds casters;
    if (!cullingResults.GetShadowCasterBounds(visibleLightIndex, casters))
        return {-light.ShadowStrength, 0.f, 0.f, -1.f};
    // The slot is taken only after the bounds test, so a light without casters in range does not
    // use up the single reservation.
    const int slot = _shadowedDirLightCount++;
    _shadowedDirectionalLights[slot] = {visibleLightIndex, light.ShadowBias, light.ShadowNearPlane};
    // The second component is the light's first tile and must follow the same layout as the tile
    // index in the cascade loop: index * cascades + c.
    return {light.ShadowStrength, float(cascades * slot), light.ShadowNormalBias, -1.f};
}

void ShadowPass::Render(RenderContext& context, const CullingResults& cullingResults,
                        const ShadowmapSettings& settings) {
    // Both branches create the atlas under the same id, which is why Clear can release it without
    // knowing whether a light was reserved.
    if (_shadowedDirLightCount > 0)
        RenderDirectionalShadows(context, cullingResults, settings);
    else
        _cmd.GetTemporaryRT(ShadowId().Atlas, AtlasDesc(1));

    _cmd.BeginSample("Shadows");
    _cmd.SetGlobalInt(ShadowId().CascadeCount, _shadowedDirLightCount > 0 ? settings.Cascades : 0);
    // The third component is 1 / (1 - (1 - fade)^2), suited to a fade measured on squared
    // distances. With CascadeFade 0.1, f is 0.9, 1 - 0.81 is 0.19, and the shaders get about 5.26.
    const float f = 1.f - settings.CascadeFade;
    _cmd.SetGlobalVector(ShadowId().DistanceFade,
                         {SafeInverse(settings.MaxDistance), SafeInverse(settings.DistanceFade),
                          SafeInverse(1.f - f * f), 0.f});
    _cmd.SetGlobalVector(ShadowId().AtlasSize, _atlasSizes);
    _cmd.EndSample("Shadows");
    ExecuteBuffer(context);
}

void ShadowPass::RenderDirectionalShadows(RenderContext& context, const CullingResults& cullingResults,
                                          const ShadowmapSettings& settings) {
    const int size = static_cast<int>(settings.Size);
    _atlasSizes = {float(size), 1.f / float(size), 0.f, 0.f};
    _cmd.GetTemporaryRT(ShadowId().Atlas, AtlasDesc(size));
    // The old contents need no loading because the clear follows at once; the result must be
    // stored because it is sampled after this pass.
    _cmd.SetRenderTarget(ShadowId().Atlas, LoadAction::DontCare, StoreAction::Store);
    _cmd.ClearRenderTarget(true, false, glm::vec4(0.f));
    _cmd.SetGlobalFloat(ShadowId().Pancaking, 1.f);
    _cmd.BeginSample("Shadows");
    // Flushed here so that the target is bound and cleared before the first cascade draws.
    ExecuteBuffer(context);

    const int cascades = std::clamp(settings.Cascades, 1, MaxCascades);
    const int tiles = _shadowedDirLightCount * cascades;
    // Tiles per side of the square grid: one tile fills the atlas, two to four share a 2 x 2 grid.
    // Three cascades in a 1024 atlas give split 2 and tiles of 512, with one tile left empty. The
    // atlas sizes are powers of two, so the division has no remainder.
    const int split = tiles <= 1 ? 1 : tiles <= 4 ? 2 : 4;
    const int tileSize = size / split;
    for (int i = 0; i < _shadowedDirLightCount; ++i)
        RenderDirectionalShadows(i, split, tileSize, context, cullingResults, settings);

    _cmd.SetGlobalVectorArray(ShadowId().CullingSpheres, s_cascadeCullingSpheres);
    _cmd.SetGlobalVectorArray(ShadowId().CascadeData, s_cascadeData);
    _cmd.SetGlobalMatrixArray(ShadowId().Matrices, s_dirShadowMatrices);
    // Enum value 0 becomes index -1, which matches no keyword, so PCF2x2 and Hard are expressed by
    // disabling the whole set.
    SetKeywords(DirectionalFilterKeywords, static_cast<int>(settings.Filter) - 1);
    SetKeywords(CascadeBlendKeywords, static_cast<int>(settings.CascadeBlend) - 1);
    _cmd.EndSample("Shadows");
    ExecuteBuffer(context);
}

void ShadowPass::RenderDirectionalShadows(int index, int split, int tileSize, RenderContext& context,
                                          const CullingResults& cullingResults,
                                          const ShadowmapSettings& settings) {
    const ShadowedDirectionalLight& light = _shadowedDirectionalLights[index];
    ShadowDrawingSettings shadowSettings(cullingResults, light.VisibleLightIndex);
    shadowSettings.UseRenderingLayerMaskTest = true;
    const int cascades = std::clamp(settings.Cascades, 1, MaxCascades);
    const glm::vec3 ratios = settings.CascadeRatio();
    // Casters wholly inside the previous cascade's sphere may be skipped, less the blend band.
    const float cullingFactor = std::max(0.f, 0.8f - settings.CascadeFade);
    const float scale = 1.f / float(split);
    for (int c = 0; c < cascades; ++c) {
        glm::mat4 view(1.f), projection(1.f);
        ShadowSplitData splitData;
        if (!cullingResults.ComputeDirectionalShadowMatricesAndCullingPrimitives(
                light.VisibleLightIndex, c, cascades, ratios, tileSize, light.NearPlaneOffset, view,
                projection, splitData))
            continue;
        splitData.ShadowCascadeBlendCullingFactor = cullingFactor;
        shadowSettings.SplitData = splitData;
        // Every light shares the cascade spheres of the camera, so the first one fills them.
        if (index == 0) SetCascadeData(c, splitData.CullingSphere, float(tileSize), settings);
        // Tiles fill row by row. With split 2, tile 2 lands in column 0, row 1, so at a tile size
        // of 512 its viewport starts at (0, 512).
        const int tile = index * cascades + c, column = tile % split, row = tile / split;
        const glm::vec2 offset(static_cast<float>(column), static_cast<float>(row));
        _cmd.SetViewport({int(offset.x) * tileSize, int(offset.y) * tileSize, tileSize, tileSize});
        s_dirShadowMatrices[tile] =
            ConvertToAtlasMatrix(projection * view, offset, scale, context.UsesReversedZBuffer());
        _cmd.SetViewProjectionMatrices(view, projection);
        _cmd.SetGlobalDepthBias(0.f, light.SlopeScaleBias);
        // DrawShadows bypasses _cmd, so the viewport, matrices and bias must be executed before it
        // or the cascade would draw with the previous state.
        ExecuteBuffer(context);
        context.DrawShadows(shadowSettings);
        // Only recorded here; it runs with the next cascade's flush or, after the last one, with
        // the caller's final flush.
        _cmd.SetGlobalDepthBias(0.f, 0.f);
    }
}

// Shrinks the sphere by the filter's reach, so samples taken around a point near its edge stay
// within the cascade. For radius 10, a 512 tile and PCF3x3, a texel is 20 / 512 = 0.0390625 units,
// filterSize is twice that, 0.078125, and the stored value is 9.921875 squared, about 98.44.
void ShadowPass::SetCascadeData(int index, const glm::vec4& cullingSphere, float tileSize,
                                const ShadowmapSettings& settings) {
    const float texelSize = 2.f * cullingSphere.w / tileSize;
    const float filterSize = texelSize * (static_cast<float>(settings.Filter) + 1.f);
    const float radius = cullingSphere.w - filterSize;
    const float radiusSq = radius * radius;
    s_cascadeCullingSpheres[index] = glm::vec4(glm::vec3(cullingSphere), radiusSq);
    // The square root of two stretches the filter size to the diagonal of a square texel, its
    // longest extent.
    s_cascadeData[index] = {SafeInverse(radiusSq), filterSize * 1.4142136f, 0.f, 0.f};
}

// Acts on the global keyword state immediately, without a command list. The index rule must stay
// equal to the one RenderDirectionalShadows passes to SetKeywords, or other variants would be
// prepared than the pass later selects.
void ShadowPass::ApplyKeywords(const ShadowmapSettings& settings) {
    const auto apply = [](std::span<const std::string_view> keywords, int enabledIndex) {
        for (int i = 0; i < static_cast<int>(keywords.size()); ++i) {
            if (i == enabledIndex)
                Engine::Gfx::Shader::EnableKeyword(keywords[i]);
            else
                Engine::Gfx::Shader::DisableKeyword(keywords[i]);
        }
    };
    apply(DirectionalFilterKeywords, static_cast<int>(settings.Filter) - 1);
    apply(CascadeBlendKeywords, static_cast<int>(settings.CascadeBlend) - 1);
}

void ShadowPass::SetKeywords(std::span<const std::string_view> keywords, int enabledIndex) {
    for (int i = 0; i < static_cast<int>(keywords.size()); ++i) {
        if (i == enabledIndex)
            _cmd.EnableShaderKeyword(keywords[i]);
        else
            _cmd.DisableShaderKeyword(keywords[i]);
    }
}

glm::mat4 ShadowPass::ConvertToAtlasMatrix(const glm::mat4& m, glm::vec2 offset, float scale,
                                           bool reversedZBuffer) {
    const glm::vec4 r0 = glm::row(m, 0), r1 = glm::row(m, 1), r3 = glm::row(m, 3);
    // Negating z flips the depth direction before the remap, so z / w of 1 ends at 0 and -1 ends
    // at 1.
    const glm::vec4 r2 = reversedZBuffer ? -glm::row(m, 2) : glm::row(m, 2);
    glm::mat4 out(1.f);
    out = glm::row(out, 0, (0.5f * (r0 + r3) + offset.x * r3) * scale);
    out = glm::row(out, 1, (0.5f * (r1 + r3) + offset.y * r3) * scale);
    out = glm::row(out, 2, 0.5f * (r2 + r3));
    out = glm::row(out, 3, r3);
    return out;
}

void ShadowPass::Clear(CommandList& pipelineCmd) {
    // Recorded on the caller's list because _cmd is emptied on the next line without being
    // executed.
    pipelineCmd.ReleaseTemporaryRT(ShadowId().Atlas);
    _cmd.Clear();
    _shadowedDirLightCount = 0;
}

// Drops pending commands and the reservation but issues no atlas release; that is left to Clear.
void ShadowPass::Dispose() {
    _cmd.Clear();
    _shadowedDirLightCount = 0;
}

void ShadowPass::ExecuteBuffer(RenderContext& context) {
    context.ExecuteCommandList(_cmd);
    // Without this, the next flush would submit the same commands again.
    _cmd.Clear();
}

}  // namespace Tessel::Rendering::Passes
