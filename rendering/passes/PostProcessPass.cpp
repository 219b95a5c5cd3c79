/*
 * Applies screen effects in two visits per camera: RenderOpaquePostProcess puts ambient occlusion
 * and fog on the opaque world, and Render later adds bloom and colour grading on the way to the
 * camera target. Bloom shrinks and blurs the bright parts level by level, combines them back up
 * into one target and leaves the last combine to the grading draw. Grading is baked into a lookup
 * table that stays in use until its inputs change. Both visits record into one command list and
 * flush it before they finish; without settings they do nothing.
 */
#include "rendering/passes/PostProcessPass.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/common.hpp>

#include "engine/base/Time.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"

namespace Tessel::Rendering::Passes {

using namespace Engine::Gfx;

namespace {

// Property names resolved once, on the first call of Id(), instead of on each use. They have to
// match the names in the shaders.
struct Ids {
    int PostFXSource = Shader::PropertyToID("_PostFXSource");
    int PostFXSource2 = Shader::PropertyToID("_PostFXSource2");
    int BloomThreshold = Shader::PropertyToID("_BloomThreshold");
    int BloomIntensity = Shader::PropertyToID("_BloomIntensity");
    int BloomPrefilter = Shader::PropertyToID("_BloomPrefilter");
    int ColorGradingLUT = Shader::PropertyToID("_ColorGradingLUT");
    int ColorGradingLUTParameters = Shader::PropertyToID("_ColorGradingLUTParameters");
    int ColorGradingLUTHdr = Shader::PropertyToID("_ColorGradingLUTHdr");
    int ColorAdjustments = Shader::PropertyToID("_ColorAdjustments");
    int ColorFilter = Shader::PropertyToID("_ColorFilter");
    int WhiteBalance = Shader::PropertyToID("_WhiteBalance");
    int SplitToningShadows = Shader::PropertyToID("_SplitToningShadows");
    int SplitToningHighlights = Shader::PropertyToID("_SplitToningHighlights");
    int ChannelMixerRed = Shader::PropertyToID("_ChannelMixerRed");
    int ChannelMixerGreen = Shader::PropertyToID("_ChannelMixerGreen");
    int ChannelMixerBlue = Shader::PropertyToID("_ChannelMixerBlue");
    int SMHShadows = Shader::PropertyToID("_SMHShadows");
    int SMHMidtones = Shader::PropertyToID("_SMHMidtones");
    int SMHHighlights = Shader::PropertyToID("_SMHHighlights");
    int SMHRange = Shader::PropertyToID("_SMHRange");
    int FinalSrcBlend = Shader::PropertyToID("_FinalSrcBlend");
    int FinalDstBlend = Shader::PropertyToID("_FinalDstBlend");
    int SSAOIntensity = Shader::PropertyToID("SSAOIntensity");
    int SSAOArea = Shader::PropertyToID("SSAOArea");
    int SSAOFalloff = Shader::PropertyToID("SSAOFalloff");
    int SSAORadius = Shader::PropertyToID("SSAORadius");
    int AOUVToView = Shader::PropertyToID("AOUVToView");
    int SSAOProjectionScale = Shader::PropertyToID("SSAOProjectionScale");
    int GlobalFogColor = Shader::PropertyToID("_GlobalFogColor");
    int SSAOTexture = Shader::PropertyToID("_SSAOTexture");
    int SSAOInFog = Shader::PropertyToID("_SSAOInFog");
};

const Ids& Id() {
    static const Ids ids;
    return ids;
}

// The sRGB transfer curve, so authored gamma-space values compare with linear ones.
float GammaToLinear(float value) {
    // Small values take the straight part of the curve, and so do negative ones, which keeps a
    // negative base out of pow. On the curved part 0.5 becomes about 0.214.
    if (value <= 0.04045f) return value / 12.92f;
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

// The curve applies to the three colour channels; the fourth component passes through unchanged.
glm::vec4 ColorToLinear(const glm::vec4& c) {
    return {GammaToLinear(c.r), GammaToLinear(c.g), GammaToLinear(c.b), c.a};
}

// LMS cone response (CAT02) of the CIE xy chromaticity (x, y) at unit luminance.
glm::vec3 CieXyToLms(float x, float y) {
    // Turns the chromaticity into XYZ with Y = 1 first, so y must not be 0. For (0.3127, 0.329)
    // that gives X of about 0.950 and Z of about 1.089.
    const float bigY = 1.f, bigX = bigY * x / y, bigZ = bigY * (1.f - x - y) / y;
    return {0.7328f * bigX + 0.4296f * bigY - 0.1624f * bigZ,
            -0.7036f * bigX + 1.6975f * bigY + 0.0061f * bigZ,
            0.0030f * bigX + 0.0136f * bigY + 0.9834f * bigZ};
}

// The y of the daylight locus at x, so temperature walks along the locus and tint leaves it.
float DaylightLocusY(float x) {
    // At the white point's x of 0.31271 this gives about 0.329.
    return 2.87f * x - 3.f * x * x - 0.27509507f;
}

// Channel multipliers in LMS space that move the D65 white point by (temperature, tint), each in
// -100..100. The reference white comes from the same locus formula, so (0, 0) is exactly neutral.
glm::vec3 WhiteBalanceToLmsCoefficients(float temperature, float tint) {
    // Temperature 65 lowers x by 0.05 to 0.26271, while -65 raises it by 0.1 to 0.41271, so the
    // negative side moves twice as far. Over the whole -100..100 range y stays above 0.15, well
    // clear of the division by zero in CieXyToLms.
    const float t1 = temperature / 65.f, t2 = tint / 65.f;
    const float d65x = 0.31271f;
    const float x = d65x - t1 * (t1 < 0.f ? 0.1f : 0.05f);
    const float y = DaylightLocusY(x) + t2 * 0.05f;
    const glm::vec3 reference = CieXyToLms(d65x, DaylightLocusY(d65x));
    const glm::vec3 shifted = CieXyToLms(x, y);
    // Dividing by the shifted white scales down the cone responses it has more of and raises those
    // it has less of.
    return reference / shifted;
}

RenderTargetDesc BloomDesc(int width, int height, TextureFormat format) {
    return {.Width = width, .Height = height, .Format = format, .Filter = FilterMode::Bilinear};
}

}  // namespace

// The world's attachments are found by the same property names under which the pipeline creates
// them; RenderOpaquePostProcess needs both ids to bind the world again after its own target.
PostProcessPass::PostProcessPass(const PostProcessSetup* boundSetup)
    : _cmd("Post FX"),
      _setup(boundSetup),
      _worldColorId(Shader::PropertyToID("_CameraColorAttachment")),
      _worldDepthId(Shader::PropertyToID("_CameraDepthAttachment")) {
    // Bloom level n owns two names, 2n for its intermediate target and 2n + 1 for its blurred
    // result: level 2 has _BloomPyramid4 and _BloomPyramid5.
    for (int k = 0; k < BloomPyramidNames; ++k)
        _bloomPyramidIds[static_cast<size_t>(k)] = Shader::PropertyToID("_BloomPyramid" + std::to_string(k));
}

PostProcessPass::~PostProcessPass() {
    Dispose();
}

// The record of the baked inputs goes together with the table, so a later draw can't mistake an
// old bake for a current one.
void PostProcessPass::Dispose() {
    _cmd.Clear();
    RenderTarget::Destroy(_lut);
    _lut = {};
    _bakedLut.reset();
}

void PostProcessPass::ExecuteBuffer(RenderContext& context) {
    context.ExecuteCommandList(_cmd);
    _cmd.Clear();
}

// The world's colour and depth must be bound on entry. With fog alone no target is set here, and
// the fog draw goes into whatever is bound.
void PostProcessPass::RenderOpaquePostProcess(RenderContext& context, const CameraView& camera,
                                              const PostProcessSetup* settings, glm::ivec2 screenSize) {
    if (!settings) return;
    const PostProcessSetup::SSAOSettings& ssao = settings->SSAO();
    const PostProcessSetup::EnvironmentMapSettings& env = settings->EnvironmentMap();
    const bool occlusion = ssao.Enabled && ssao.Material;
    const bool fog = env.EnableFog && env.GlobalFog;
    if (occlusion) {
        const float t = std::tan(glm::radians(camera.EffectiveFieldOfView()) * 0.5f);
        const float aspect = screenSize.y > 0 ? float(screenSize.x) / float(screenSize.y) : 1.f;
        _cmd.SetGlobalFloat(Id().SSAOIntensity, ssao.Intensity);
        _cmd.SetGlobalFloat(Id().SSAOArea, ssao.Area);
        _cmd.SetGlobalFloat(Id().SSAOFalloff, ssao.Falloff);
        _cmd.SetGlobalFloat(Id().SSAORadius, ssao.Radius);
        // Scale in xy and offset in zw that turn a 0..1 screen coordinate into the slope of its
        // view ray. A 90 degree view at 16:9 has t = 1 and gives (3.556, 2, -1.778, -1), so the
        // screen centre (0.5, 0.5) maps to (0, 0).
        _cmd.SetGlobalVector(Id().AOUVToView, {2.f * aspect * t, 2.f * t, -aspect * t, -t});
        // What is sent is the frame number modulo 8: frame 19 sends 3, and the sequence repeats
        // after eight frames.
        _cmd.SetGlobalFloat(Id().SSAOProjectionScale, float(Engine::Time::FrameCount() % 8));
        // Occlusion is soft and low-frequency: worked out at half size, then spread back over the
        // world by bilinear filtering, in the fog's draw when there is one, else in its own.
        const glm::ivec2 half = glm::max(screenSize / 2, glm::ivec2(1));
        _cmd.GetTemporaryRT(
            Id().SSAOTexture,
            {.Width = half.x, .Height = half.y, .Format = TextureFormat::R8, .Filter = FilterMode::Bilinear});
        _cmd.SetRenderTarget(Id().SSAOTexture, LoadAction::DontCare, StoreAction::Store);
        _cmd.DrawFullScreenTriangle(*ssao.Material, 0);
        // The occlusion draw moved the target away. The world buffers come back with their
        // contents loaded, because the next draw goes on top of the opaque picture.
        _cmd.SetRenderTarget(_worldColorId, LoadAction::Load, StoreAction::Store, _worldDepthId,
                             LoadAction::Load, StoreAction::Store);
        _cmd.SetGlobalTexture(Id().SSAOTexture, Id().SSAOTexture);
        if (!fog) _cmd.DrawFullScreenTriangle(*ssao.Material, 1);
    }
    if (fog) {
        // Set to 0 as well as 1, since the global would otherwise keep the 1 of an earlier frame
        // and make the fog sample an occlusion texture that this frame didn't make.
        _cmd.SetGlobalFloat(Id().SSAOInFog, occlusion ? 1.f : 0.f);
        // The fog distance travels in the alpha slot of the colour.
        _cmd.SetGlobalVector(Id().GlobalFogColor,
                             {env.FogColor.r, env.FogColor.g, env.FogColor.b, env.FogDistance});
        _cmd.DrawFullScreenTriangle(*env.GlobalFog, 0);
    }
    // Waits until after the fog draw, which is the one that samples the texture when both effects
    // are on.
    if (occlusion) _cmd.ReleaseTemporaryRT(Id().SSAOTexture);
    ExecuteBuffer(context);
}

// The bloom target has to live until DoFinal has recorded the draw that samples it, so its release
// comes after that. An id of -1 means there is no bloom and nothing to release.
void PostProcessPass::Render(RenderContext& context, bool useHdr, const CameraView& camera,
                             const PostProcessSetup* settings, glm::ivec2 screenSize, int sourceId) {
    if (!settings) return;
    const int bloomId = DoBloom(context, useHdr, camera, *settings, screenSize, sourceId);
    DoFinal(context, useHdr, camera, *settings, sourceId, bloomId);
    if (bloomId >= 0) _cmd.ReleaseTemporaryRT(bloomId);
    ExecuteBuffer(context);
}

// Returns the id of the one pyramid target still held, which the caller must release, or -1 with
// nothing recorded if bloom is off or the picture is too small.
int PostProcessPass::DoBloom(const RenderContext& context, bool useHdr, const CameraView& camera,
                             const PostProcessSetup& settings, glm::ivec2 screenSize, int sourceId) {
    const PostProcessSetup::BloomSettings& bloom = settings.Bloom();
    // Starting from the camera's rectangle keeps the bloom equally wide on screen when the render
    // scale changes.
    const glm::ivec2 full =
        bloom.IgnoreRenderScale ? glm::ivec2(camera.Rect.Width, camera.Rect.Height) : screenSize;
    const int w2 = full.x / 2, h2 = full.y / 2;
    // A limit below one texel would let the pyramid shrink to empty targets.
    const int limit = std::max(bloom.DownscaleLimit, 1);
    // These checks guarantee at least one level: w2 and h2 of 2 * limit or more leave a first
    // level no smaller than limit. The code after the loop counts on it, since from would
    // otherwise still name the prefilter target, which is released there.
    const int maxIterations = std::min(bloom.MaxIterations, MaxBloomPyramidLevels);
    if (!bloom.Active || maxIterations <= 0 || bloom.Intensity <= 0.f || h2 < 2 * limit || w2 < 2 * limit)
        return -1;

    _cmd.BeginSample("Bloom");
    const TextureFormat format = useHdr ? context.DefaultHdrFormat() : context.DefaultFormat();
    const float t = GammaToLinear(bloom.Threshold);
    const float k = bloom.ThresholdKnee;
    // Constants for a soft threshold, worked out here once instead of per pixel. A linear
    // threshold of 1 with knee 0.5 gives (1, -0.5, 1, about 0.5). The small addend avoids a
    // division by zero when the knee or the threshold is 0.
    _cmd.SetGlobalVector(Id().BloomThreshold, {t, t * k - t, 2.f * t * k, 0.25f / (t * k + 0.00001f)});

    _cmd.GetTemporaryRT(Id().BloomPrefilter, BloomDesc(w2, h2, format));
    Draw(sourceId, Id().BloomPrefilter,
         bloom.FadeFireflies ? Pass::BloomPrefilterFireflies : Pass::BloomPrefilter, settings);

    // Each level is the last one halved and blurred. The first, the largest, blurs in two passes of
    // nine taps; the smaller ones in one draw of 7 x 7 taps, since on a small target the pass itself
    // (a flush and a sync of the driver's threads) costs more than the extra taps.
    std::array<glm::ivec2, MaxBloomPyramidLevels> sizes{};
    // For a 1280 x 720 picture the prefilter target is 640 x 360 and the levels are 320 x 180, 160
    // x 90, 80 x 45 and 40 x 22. With a limit of 20 the next one, 20 x 11, ends the loop.
    int width = w2 / 2, height = h2 / 2;
    int from = Id().BloomPrefilter;
    int levels = 0;
    for (; levels < maxIterations && width >= limit && height >= limit; ++levels) {
        const int mid = BloomPyramidId(2 * levels), to = BloomPyramidId(2 * levels + 1);
        sizes[static_cast<size_t>(levels)] = {width, height};
        _cmd.GetTemporaryRT(to, BloomDesc(width, height, format));
        if (levels == 0) {
            _cmd.GetTemporaryRT(mid, BloomDesc(width, height, format));
            Draw(from, mid, Pass::BloomHorizontal, settings);
            Draw(mid, to, Pass::BloomVertical, settings);
        } else {
            Draw(from, to, Pass::BloomBlur, settings);
        }
        from = to;
        width /= 2;
        height /= 2;
    }

    _cmd.ReleaseTemporaryRT(Id().BloomPrefilter);
    // The keyword is set or cleared on each run, because it would otherwise keep the state left by
    // earlier settings.
    if (bloom.BicubicUpsampling)
        _cmd.EnableShaderKeyword(BloomBicubicKeyword);
    else
        _cmd.DisableShaderKeyword(BloomBicubicKeyword);

    // In additive mode the steps between levels add at full strength and the intensity counts
    // once, in the last combine. In the other mode the steps use the scatter amount, and the last
    // one is capped at 1, so an intensity of 1.5 acts as 1.
    Pass combinePass = Pass::BloomAdd;
    float finalIntensity = bloom.Intensity;
    if (bloom.mode == PostProcessSetup::BloomSettings::Mode::Additive) {
        _cmd.SetGlobalFloat(Id().BloomIntensity, 1.f);
    } else {
        combinePass = Pass::BloomScatter;
        _cmd.SetGlobalFloat(Id().BloomIntensity, bloom.scatter);
        finalIntensity = std::min(bloom.Intensity, 1.f);
    }

    // With three levels, from starts as target 5. The first round combines 5 with 3 into 2 and
    // releases 5 and 3; the second combines 2 with 1 into 0 and releases 2 and 1. Target 0 is left
    // for the caller.
    if (levels > 1) {
        // Walking back up, each level's combine goes into a target of its size (the first level's
        // is the one its horizontal pass used).
        for (int j = levels - 2; j >= 0; --j) {
            const int mid = BloomPyramidId(2 * j), to = BloomPyramidId(2 * j + 1);
            const glm::ivec2 size = sizes[static_cast<size_t>(j)];
            if (j > 0) _cmd.GetTemporaryRT(mid, BloomDesc(size.x, size.y, format));
            _cmd.SetGlobalTexture(Id().PostFXSource2, to);
            Draw(from, mid, combinePass, settings);
            _cmd.ReleaseTemporaryRT(from);
            _cmd.ReleaseTemporaryRT(to);
            from = mid;
        }
    } else {
        // A single level has nothing to combine with: its result in target 1 is returned, and just
        // the target of the horizontal pass goes back.
        _cmd.ReleaseTemporaryRT(BloomPyramidId(0));
    }

    // The last combine, at full size, is the grading draw's: it reads the world and this level.
    _cmd.SetGlobalFloat(Id().BloomIntensity, finalIntensity);
    _cmd.SetGlobalTexture(Id().PostFXSource2, from);
    _cmd.EndSample("Bloom");
    return from;
}

// Collects everything the table depends on into one value, which DoFinal compares with that of the
// last bake. A new setting that affects the table has to be added here too, or changing it would
// leave the old table in use.
PostProcessPass::GradingInputs PostProcessPass::MakeGradingInputs(const RenderContext& context, bool useHdr,
                                                                  const PostProcessSetup& settings) {
    GradingInputs in;
    const auto& adjust = settings.ColorAdjustments();
    // Turns authored units into factors: exposure 1 doubles the light, contrast 20 gives 1.2, a
    // hue shift of 180 degrees gives half a turn, 0.5, and saturation -100 gives 0.
    in.ColorAdjustments = {std::exp2(adjust.PostExposure), 1.f + adjust.Contrast * 0.01f,
                           adjust.HueShift * 0.0027777778f, 1.f + adjust.Saturation * 0.01f};
    in.ColorFilter = ColorToLinear(adjust.ColorFilter);

    const auto& balance = settings.WhiteBalance();
    in.WhiteBalance = glm::vec4(WhiteBalanceToLmsCoefficients(balance.Temperature, balance.Tint), 0.f);

    const auto& split = settings.SplitToning();
    // The balance, scaled by 0.01, rides in the fourth component of the shadows. Both toning
    // colours go through as authored, without the linear conversion that the filter colour gets.
    in.SplitToningShadows = {split.Shadows.r, split.Shadows.g, split.Shadows.b, split.Balance * 0.01f};
    in.SplitToningHighlights = split.Highlights;

    const auto& mixer = settings.ChannelMixer();
    in.ChannelMixerRed = glm::vec4(mixer.Red, 0.f);
    in.ChannelMixerGreen = glm::vec4(mixer.Green, 0.f);
    in.ChannelMixerBlue = glm::vec4(mixer.Blue, 0.f);

    const auto& smh = settings.ShadowsMidtonesHighlights();
    in.SMHShadows = ColorToLinear(smh.Shadows);
    in.SMHMidtones = ColorToLinear(smh.Midtones);
    in.SMHHighlights = ColorToLinear(smh.Highlights);
    in.SMHRange = {smh.ShadowsStart, smh.ShadowsEnd, smh.HighlightsStart, smh.HighLightsEnd};

    in.LutResolution = settings.LutResolution();
    in.ToneMapping = static_cast<int>(settings.ToneMapping().mode);
    // HDR rendering without tone mapping counts as not HDR for the table, since no curve would
    // then bring values above 1 into its range.
    in.Hdr = useHdr && settings.ToneMapping().mode != PostProcessSetup::ToneMappingSettings::Mode::None;
    // The table holds display-encoded colours in 0..1, so eight bits a channel keep it to the output's
    // own precision; a software rasteriser filters such texels faster than half floats.
    in.Format = TextureFormat::RGBA8;
    // The table's pixels live on the device, so a different context or a new contents generation
    // must force a bake even when the settings are equal.
    in.Context = &context;
    in.DeviceContents = context.GetDevice().ContentsGeneration();
    return in;
}

// Called only for a bake; in other frames these globals keep their last values.
void PostProcessPass::SetGradingGlobals(const GradingInputs& in) {
    _cmd.SetGlobalVector(Id().ColorAdjustments, in.ColorAdjustments);
    _cmd.SetGlobalVector(Id().ColorFilter, in.ColorFilter);
    _cmd.SetGlobalVector(Id().WhiteBalance, in.WhiteBalance);
    _cmd.SetGlobalVector(Id().SplitToningShadows, in.SplitToningShadows);
    _cmd.SetGlobalVector(Id().SplitToningHighlights, in.SplitToningHighlights);
    _cmd.SetGlobalVector(Id().ChannelMixerRed, in.ChannelMixerRed);
    _cmd.SetGlobalVector(Id().ChannelMixerGreen, in.ChannelMixerGreen);
    _cmd.SetGlobalVector(Id().ChannelMixerBlue, in.ChannelMixerBlue);
    _cmd.SetGlobalVector(Id().SMHShadows, in.SMHShadows);
    _cmd.SetGlobalVector(Id().SMHMidtones, in.SMHMidtones);
    _cmd.SetGlobalVector(Id().SMHHighlights, in.SMHHighlights);
    _cmd.SetGlobalVector(Id().SMHRange, in.SMHRange);
}

void PostProcessPass::DoFinal(const RenderContext& context, bool useHdr, const CameraView& camera,
                              const PostProcessSetup& settings, int sourceId, int bloomId) {
    // The table depends on the grading settings alone, not on the picture: it is baked when they
    // change (or the context does) and kept between frames, a pass and a target switch fewer per frame.
    const GradingInputs inputs = MakeGradingInputs(context, useHdr, settings);
    // The table is a strip of n slices, each n x n texels: n = 32 makes it 1024 x 32.
    const int n = inputs.LutResolution;
    const float fn = float(n);
    const RenderTarget* kept = RenderTarget::Get(_lut);
    const bool current = kept && _bakedLut && *_bakedLut == inputs;
    if (!current) {
        // A new target is made only when there is none or the size or format differs. Otherwise
        // the bake overwrites the one already there.
        if (!kept || kept->Desc().Width != n * n || kept->Desc().Format != inputs.Format) {
            RenderTarget::Destroy(_lut);
            _lut = RenderTarget::Create(
                {.Width = n * n, .Height = n, .Format = inputs.Format, .Filter = FilterMode::Bilinear},
                "_ColorGradingLUT");
        }
        SetGradingGlobals(inputs);
        // Half-texel offsets and a stretch that make the first and last texel centres stand for
        // exactly 0 and 1. For n = 32 this is (32, 0.000488, 0.015625, 1.0323); n must be at least
        // 2, because n - 1 is a divisor.
        _cmd.SetGlobalVector(Id().ColorGradingLUTParameters,
                             {fn, 0.5f / (fn * fn), 0.5f / fn, fn / (fn - 1.f)});
        _cmd.SetGlobalFloat(Id().ColorGradingLUTHdr, inputs.Hdr ? 1.f : 0.f);
        // The tone mapping mode is added to the first grading pass, so the passes must stand in
        // the same order as the modes: mode 2 picks the pass two after ColorGradingNone.
        Draw(sourceId, _lut, static_cast<Pass>(static_cast<int>(Pass::ColorGradingNone) + inputs.ToneMapping),
             settings);
        // Without an uber shader nothing was drawn, so there is nothing to keep.
        if (settings.Material()) _bakedLut = inputs;
    }
    _cmd.SetGlobalTexture(Id().ColorGradingLUT, _lut);
    _cmd.SetGlobalFloat(Id().ColorGradingLUTHdr, inputs.Hdr ? 1.f : 0.f);
    // The same global now carries the layout for reading the table, (0.000977, 0.03125, 31, 0) for
    // n = 32. A bake leaves other numbers in it, so it is set again for each final draw.
    _cmd.SetGlobalVector(Id().ColorGradingLUTParameters, {1.f / (fn * fn), 1.f / fn, fn - 1.f, 0.f});
    _cmd.SetGlobalFloat(Id().FinalSrcBlend, 1.f);
    _cmd.SetGlobalFloat(Id().FinalDstBlend, 0.f);
    // The combine has to match the mode used inside the pyramid; without bloom the pass that
    // doesn't read the second source is taken.
    Pass apply = Pass::ApplyColorGrading;
    if (bloomId >= 0)
        apply = settings.Bloom().mode == PostProcessSetup::BloomSettings::Mode::Additive
                    ? Pass::ApplyColorGradingWithBloom
                    : Pass::ApplyColorGradingWithScatteredBloom;
    DrawFinal(sourceId, camera, apply, settings);
}

// Binds the source and the target even if there is no material, in which case nothing is drawn.
// The old contents aren't loaded, because the triangle covers the whole target.
void PostProcessPass::Draw(const RenderTargetIdentifier& from, const RenderTargetIdentifier& to, Pass pass,
                           const PostProcessSetup& settings) {
    _cmd.SetGlobalTexture(Id().PostFXSource, from);
    _cmd.SetRenderTarget(to, LoadAction::DontCare, StoreAction::Store);
    if (const Material* material = settings.Material())
        _cmd.DrawFullScreenTriangle(*material, static_cast<int>(pass));
}

void PostProcessPass::DrawFinal(const RenderTargetIdentifier& from, const CameraView& camera, Pass pass,
                                const PostProcessSetup& settings) {
    _cmd.SetGlobalFloat(Id().FinalSrcBlend, float(static_cast<int>(_finalSourceBlend)));
    _cmd.SetGlobalFloat(Id().FinalDstBlend, float(static_cast<int>(_finalDestinationBlend)));
    _cmd.SetGlobalTexture(Id().PostFXSource, from);
    // A destination factor of Zero cancels the old colour, so loading it would be wasted; another
    // factor blends with it and needs it.
    const LoadAction colorLoad =
        _finalDestinationBlend == BlendFactor::Zero ? LoadAction::DontCare : LoadAction::Load;
    // The camera target's depth holds nothing of the world (that stayed in the depth attachment);
    // clearing it gives the world UI drawn next a defined depth instead of stale contents.
    _cmd.SetRenderTarget(RenderTargetIdentifier::CameraTarget(), colorLoad, StoreAction::Store,
                         RenderTargetIdentifier::CameraTarget(), LoadAction::Clear, StoreAction::Store);
    // At a render scale below 1 the source is smaller than this rectangle, and the draw enlarges
    // it to fit.
    _cmd.SetViewport(camera.Rect);
    // Without a material the target is still bound and its depth cleared, but no picture is drawn.
    if (const Material* material = settings.Material())
        _cmd.DrawFullScreenTriangle(*material, static_cast<int>(pass));
}

}  // namespace Tessel::Rendering::Passes
