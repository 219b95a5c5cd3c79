// The uber post-processing shader: every pass is a full-screen triangle reading _PostFXSource (and
// for the bloom combines _PostFXSource2). Pass order is fixed: the pass drawing it addresses passes by
// number (bloom 0..6, copy 7, lookup-table bakes 8..11, applies 12..13, rescale 14, FXAA 15..16,
// applies with the bloom's last combine 17..18, the one-pass bloom blur 19).
//
// Colour conventions: the world buffer holds display-referred values (what the screen would show
// without post-processing; above 1 where HDR lets emissive surfaces overshoot). Bloom works on those
// values directly. Grading decodes them to linear light inside the lookup-table bake, grades and
// tone-maps there and stores display-encoded results, so applying the table is one lookup and a
// neutral grade leaves the picture unchanged.
Shader "Hidden/PostProcess"

#common
#ifdef VERTEX
out vec2 v_Uv;
void FullScreenTriangle() {
    // (-1,-1), (3,-1), (-1,3): one triangle covering the screen, uv 0..1 on the visible part.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_Uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_Uv;
out vec4 fragColor;

uniform highp sampler2D _PostFXSource;
uniform highp sampler2D _PostFXSource2;
uniform highp sampler2D _ColorGradingLUT;
uniform vec4 _BloomThreshold;
uniform float _BloomIntensity;
uniform vec4 _ColorGradingLUTParameters;
uniform float _ColorGradingLUTHdr;
uniform vec4 _ColorAdjustments;
uniform vec4 _ColorFilter;
uniform vec4 _WhiteBalance;
uniform vec4 _SplitToningShadows;
uniform vec4 _SplitToningHighlights;
uniform vec4 _ChannelMixerRed;
uniform vec4 _ChannelMixerGreen;
uniform vec4 _ChannelMixerBlue;
uniform vec4 _SMHShadows;
uniform vec4 _SMHMidtones;
uniform vec4 _SMHHighlights;
uniform vec4 _SMHRange;

const vec3 LuminanceWeights = vec3(0.2126729, 0.7151522, 0.0721750);

float Luminance(vec3 c) {
    return dot(c, LuminanceWeights);
}

vec2 TexelSize(sampler2D tex) {
    return 1.0 / vec2(textureSize(tex, 0));
}

// Keeps a stray NaN or infinity in the world buffer from spreading over the whole bloom.
vec3 SafeColor(vec3 c) {
    c = max(c, vec3(0.0));
    return min(c, vec3(65000.0));
}

// ---- Bloom ----

// Soft-knee threshold: (t, t*k - t, 2*t*k, 0.25 / (t*k)) fades colours in over the knee instead of
// cutting them at t.
vec3 ApplyBloomThreshold(vec3 c) {
    float brightness = max(c.r, max(c.g, c.b));
    float soft = clamp(brightness + _BloomThreshold.y, 0.0, _BloomThreshold.z);
    soft = soft * soft * _BloomThreshold.w;
    float contribution = max(soft, brightness - _BloomThreshold.x);
    contribution /= max(brightness, 0.00001);
    return c * contribution;
}

// Cubic B-spline filtering from four bilinear taps: the weights of each pair of texels fold into one
// tap placed between them.
vec4 SampleBicubic(sampler2D tex, vec2 uv) {
    vec2 size = vec2(textureSize(tex, 0));
    vec2 texel = 1.0 / size;
    vec2 p = uv * size - 0.5;
    vec2 i = floor(p);
    vec2 f = p - i;
    vec2 f2 = f * f;
    vec2 f3 = f2 * f;
    vec2 w0 = (-f3 + 3.0 * f2 - 3.0 * f + 1.0) / 6.0;
    vec2 w1 = (3.0 * f3 - 6.0 * f2 + 4.0) / 6.0;
    vec2 w2 = (-3.0 * f3 + 3.0 * f2 + 3.0 * f + 1.0) / 6.0;
    vec2 w3 = f3 / 6.0;
    vec2 g0 = w0 + w1;
    vec2 g1 = w2 + w3;
    vec2 centre = i + 0.5;
    vec2 uv0 = (centre - 1.0 + w1 / g0) * texel;
    vec2 uv1 = (centre + 1.0 + w3 / g1) * texel;
    return g0.y * (g0.x * texture(tex, uv0) + g1.x * texture(tex, vec2(uv1.x, uv0.y))) +
           g1.y * (g0.x * texture(tex, vec2(uv0.x, uv1.y)) + g1.x * texture(tex, uv1));
}

// A smaller level being brought up to the size of the target. The filter is a variant
// (_BLOOM_BICUBIC) rather than a uniform: a branch on a uniform keeps both paths' cost on software
// rasterisers, which made the plain upsample as dear as the bicubic one.
vec3 UpsampleLevel(sampler2D level, vec2 uv) {
#ifdef _BLOOM_BICUBIC
    return SampleBicubic(level, uv).rgb;
#else
    return texture(level, uv).rgb;
#endif
}

vec3 BloomLowRes(vec2 uv) {
    return UpsampleLevel(_PostFXSource, uv);
}

// Nine binomial taps (1 8 28 56 70 56 28 8 1) / 256, a Gaussian of sigma ~1.4 texels of the target.
const float BlurWeights[9] = float[9](0.00390625, 0.03125, 0.109375, 0.21875, 0.2734375, 0.21875, 0.109375,
                                      0.03125, 0.00390625);

// ---- Colour grading ----

vec3 SrgbToLinear(vec3 c) {
    c = max(c, vec3(0.0));
    vec3 low = c / 12.92;
    vec3 high = pow((c + 0.055) / 1.055, vec3(2.4));
    return mix(high, low, vec3(lessThanEqual(c, vec3(0.04045))));
}

vec3 LinearToSrgb(vec3 c) {
    c = max(c, vec3(0.0));
    vec3 low = c * 12.92;
    vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
    return mix(high, low, vec3(lessThanEqual(c, vec3(0.0031308))));
}

// ALEXA LogC (EI 1000): spreads linear 0..~59 over 0..1, so an HDR lookup table keeps its
// resolution where the eye needs it.
const float LogCCut = 0.011361;
const float LogCA = 5.555556;
const float LogCB = 0.047996;
const float LogCC = 0.244161;
const float LogCD = 0.386036;
const float LogCE = 5.301883;
const float LogCF = 0.092819;
const float Log10Of2 = 0.30102999566;

vec3 LinearToLogC(vec3 x) {
    vec3 logPart = LogCC * (log2(LogCA * x + LogCB) * Log10Of2) + LogCD;
    vec3 linearPart = LogCE * x + LogCF;
    return mix(logPart, linearPart, vec3(lessThanEqual(x, vec3(LogCCut))));
}

vec3 LogCToLinear(vec3 x) {
    vec3 logPart = (exp2(((x - LogCD) / LogCC) / Log10Of2) - LogCB) / LogCA;
    vec3 linearPart = (x - LogCF) / LogCE;
    return mix(logPart, linearPart, vec3(lessThanEqual(x, vec3(LogCE * LogCCut + LogCF))));
}

// Linear sRGB to the CAT02 cone space and back, where white balance is a per-channel scale.
vec3 LinearToLms(vec3 c) {
    return vec3(dot(vec3(0.3904725, 0.5499044, 0.0089016), c), dot(vec3(0.0709259, 0.9631074, 0.0013581), c),
                dot(vec3(0.0231427, 0.1280122, 0.9360519), c));
}

vec3 LmsToLinear(vec3 c) {
    return vec3(dot(vec3(2.8583111, -1.6287080, -0.0248187), c), dot(vec3(-0.2104348, 1.1584149, 0.0003205), c),
                dot(vec3(-0.0418895, -0.1181543, 1.0688866), c));
}

vec3 RgbToHsv(vec3 c) {
    vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

vec3 HsvToRgb(vec3 c) {
    vec4 k = vec4(1.0, 2.0 / 3.0, 1.0 / 3.0, 3.0);
    vec3 p = abs(fract(c.xxx + k.xyz) * 6.0 - k.www);
    return c.z * mix(k.xxx, clamp(p - k.xxx, 0.0, 1.0), c.y);
}

// Soft light over 0..1; above 1 (HDR highlights) it continues as the tangent at 1, because the
// quadratic would turn down and go negative for bright values.
vec3 SoftLight(vec3 base, vec3 blend) {
    vec3 inRange = (1.0 - 2.0 * blend) * base * base + 2.0 * blend * base;
    vec3 above = 1.0 + (2.0 - 2.0 * blend) * (base - 1.0);
    return mix(inRange, above, vec3(greaterThan(base, vec3(1.0))));
}

// A smoothstep that tolerates equal edges (authored ranges may collapse to a step).
float SmoothRange(float edge0, float edge1, float x) {
    float t = clamp((x - edge0) / max(edge1 - edge0, 0.00001), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

vec3 ColorGrade(vec3 c) {
    c = min(c, vec3(60.0));
    c *= _ColorAdjustments.x;  // post exposure

    c = LmsToLinear(LinearToLms(c) * _WhiteBalance.rgb);

    // Contrast pivots on middle grey in LogC, so it bends highlights and shadows evenly.
    const float logCMiddleGrey = 0.3910068;
    c = LinearToLogC(c);
    c = (c - logCMiddleGrey) * _ColorAdjustments.y + logCMiddleGrey;
    c = max(LogCToLinear(c), vec3(0.0));

    c *= _ColorFilter.rgb;
    c = max(c, vec3(0.0));

    // Split toning works on perceptual values: shadows and highlights are judged by eye.
    c = pow(c, vec3(1.0 / 2.2));
    float t = clamp(Luminance(clamp(c, 0.0, 1.0)) + _SplitToningShadows.w, 0.0, 1.0);
    vec3 shadows = mix(vec3(0.5), _SplitToningShadows.rgb, 1.0 - t);
    vec3 highlights = mix(vec3(0.5), _SplitToningHighlights.rgb, t);
    c = SoftLight(c, shadows);
    c = SoftLight(c, highlights);
    c = pow(max(c, vec3(0.0)), vec3(2.2));

    c = vec3(dot(c, _ChannelMixerRed.rgb), dot(c, _ChannelMixerGreen.rgb), dot(c, _ChannelMixerBlue.rgb));
    c = max(c, vec3(0.0));

    float luminance = Luminance(c);
    float shadowsWeight = 1.0 - SmoothRange(_SMHRange.x, _SMHRange.y, luminance);
    float highlightsWeight = SmoothRange(_SMHRange.z, _SMHRange.w, luminance);
    float midtonesWeight = 1.0 - shadowsWeight - highlightsWeight;
    c = c * _SMHShadows.rgb * shadowsWeight + c * _SMHMidtones.rgb * midtonesWeight +
        c * _SMHHighlights.rgb * highlightsWeight;

    vec3 hsv = RgbToHsv(c);
    hsv.x = fract(hsv.x + _ColorAdjustments.z + 1.0);
    c = HsvToRgb(hsv);

    luminance = Luminance(c);
    c = (c - luminance) * _ColorAdjustments.w + luminance;
    return max(c, vec3(0.0));
}

// Fitted ACES reference rendering and output transforms (sRGB primaries in and out).
vec3 ToneMapACES(vec3 c) {
    vec3 v = vec3(dot(vec3(0.59719, 0.35458, 0.04823), c), dot(vec3(0.07600, 0.90834, 0.01566), c),
                  dot(vec3(0.02840, 0.13383, 0.83777), c));
    v = (v * (v + 0.0245786) - 0.000090537) / (v * (0.983729 * v + 0.4329510) + 0.238081);
    v = vec3(dot(vec3(1.60475, -0.53108, -0.07367), v), dot(vec3(-0.10208, 1.10813, -0.00605), v),
             dot(vec3(-0.00327, -0.07276, 1.07602), v));
    return clamp(v, 0.0, 1.0);
}

// A neutral curve: each channel passes unchanged up to 0.75 and then rolls off smoothly (same value
// and slope at the knee) towards 1, so midtones keep their look and only highlights compress. Per
// channel, so a coarse lookup table interpolates it without shifting hues between its nodes.
vec3 ToneMapNeutral(vec3 c) {
    const float knee = 0.75;
    const float d = 1.0 - knee;
    vec3 shoulder = 1.0 - d * d / (c + d - knee);
    return clamp(mix(c, shoulder, vec3(greaterThan(c, vec3(knee)))), 0.0, 1.0);
}

vec3 ToneMapReinhard(vec3 c) {
    return c / (1.0 + c);
}

// The colour a texel of the lookup-table strip stands for: slices of n x n side by side, red across
// a slice, green up, blue from slice to slice. The half-step shift keeps fract() away from its jump.
vec3 LutStripValue(vec2 uv) {
    vec4 p = _ColorGradingLUTParameters;  // (n, 0.5 / n^2, 0.5 / n, n / (n - 1))
    uv -= p.yz;
    vec3 c;
    float halfStep = 0.5 / p.x;
    c.r = fract(uv.x * p.x + halfStep) - halfStep;
    c.b = uv.x - c.r / p.x;
    c.g = uv.y;
    return clamp(c * p.w, 0.0, 1.0);
}

// A table for a picture with HDR range is indexed by a rational curve of each display-encoded
// channel, u = d (1 + T) / (T (1 + d)): 0 at 0, about 0.59 at 1 and 1 at T, the display value of the
// brightest linear light the grade keeps (60). It costs one division where the grade reads the
// table (the decode runs in the bake, once per table texel) and spreads the nodes about as a log
// encoding would. A table for a low-range picture is indexed by the display value itself.
const float LutHdrTop = 5.7552;  // LinearToSrgb(60)

vec3 LutCoordinateToLinear(vec3 coordinate) {
    if (_ColorGradingLUTHdr > 0.5)
        return SrgbToLinear(coordinate * LutHdrTop / (1.0 + LutHdrTop - coordinate * LutHdrTop));
    return SrgbToLinear(coordinate);
}

vec3 LinearToLutCoordinate(vec3 display) {
    if (_ColorGradingLUTHdr > 0.5)
        return clamp(display * ((1.0 + LutHdrTop) / LutHdrTop) / (display + 1.0), 0.0, 1.0);
    return clamp(display, 0.0, 1.0);
}

vec4 BakeLut(int toneMapping) {
    vec3 c = ColorGrade(LutCoordinateToLinear(LutStripValue(v_Uv)));
    if (toneMapping == 1)
        c = ToneMapACES(c);
    else if (toneMapping == 2)
        c = ToneMapNeutral(c);
    else if (toneMapping == 3)
        c = ToneMapReinhard(c);
    return vec4(LinearToSrgb(clamp(c, 0.0, 1.0)), 1.0);
}

// (1 / n^2, 1 / n, n - 1, 0): trilinear lookup as two bilinear taps in neighbouring slices.
vec3 ApplyLut(vec3 coordinate) {
    vec4 p = _ColorGradingLUTParameters;
    float slice = coordinate.b * p.z;
    float shift = floor(slice);
    vec2 uv = coordinate.rg * p.z * p.xy + p.xy * 0.5;
    uv.x += shift * p.y;
    vec3 a = texture(_ColorGradingLUT, uv).rgb;
    vec3 b = texture(_ColorGradingLUT, uv + vec2(p.y, 0.0)).rgb;
    return mix(a, b, slice - shift);
}

vec3 Grade(vec3 c) {
    return ApplyLut(LinearToLutCoordinate(SafeColor(c)));
}

vec3 GradeSource(vec2 uv) {
    return Grade(texture(_PostFXSource, uv).rgb);
}

// ---- Anti-aliasing ----

float FxaaLuma(vec4 c, bool lumaInAlpha) {
    return lumaInAlpha ? c.a : dot(c.rgb, vec3(0.299, 0.587, 0.114));
}

// Edge-directed blur along the local luma gradient, rejected where it would overshoot the
// neighbourhood's range.
vec4 Fxaa(vec2 uv, bool lumaInAlpha) {
    vec2 texel = TexelSize(_PostFXSource);
    vec4 centre = texture(_PostFXSource, uv);
    float lumaM = FxaaLuma(centre, lumaInAlpha);
    float lumaNW = FxaaLuma(texture(_PostFXSource, uv + vec2(-1.0, 1.0) * texel), lumaInAlpha);
    float lumaNE = FxaaLuma(texture(_PostFXSource, uv + vec2(1.0, 1.0) * texel), lumaInAlpha);
    float lumaSW = FxaaLuma(texture(_PostFXSource, uv + vec2(-1.0, -1.0) * texel), lumaInAlpha);
    float lumaSE = FxaaLuma(texture(_PostFXSource, uv + vec2(1.0, -1.0) * texel), lumaInAlpha);
    float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
    float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));
    if (lumaMax - lumaMin < max(0.0312, lumaMax * 0.125)) return centre;

    vec2 dir = vec2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNW + lumaSW) - (lumaNE + lumaSE));
    float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * (0.25 / 8.0), 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * texel;

    vec4 a = 0.5 * (texture(_PostFXSource, uv + dir * (1.0 / 3.0 - 0.5)) +
                    texture(_PostFXSource, uv + dir * (2.0 / 3.0 - 0.5)));
    vec4 b = a * 0.5 + 0.25 * (texture(_PostFXSource, uv - dir * 0.5) + texture(_PostFXSource, uv + dir * 0.5));
    float lumaB = FxaaLuma(b, lumaInAlpha);
    vec4 result = (lumaB < lumaMin || lumaB > lumaMax) ? a : b;
    return vec4(result.rgb, centre.a);
}
#endif

#pass BloomAdd
#pragma multi_compile _ _BLOOM_BICUBIC
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    vec4 high = texture(_PostFXSource2, v_Uv);
    fragColor = vec4(BloomLowRes(v_Uv) * _BloomIntensity + high.rgb, high.a);
}

#pass BloomHorizontal
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    // The source is twice the target's size: steps of two source texels are one target texel, and
    // each bilinear tap between source rows also halves the height.
    vec2 texel = TexelSize(_PostFXSource);
    vec3 c = vec3(0.0);
    for (int i = 0; i < 9; ++i)
        c += texture(_PostFXSource, v_Uv + vec2(float(i - 4) * 2.0 * texel.x, 0.0)).rgb * BlurWeights[i];
    fragColor = vec4(c, 1.0);
}

#pass BloomPrefilter
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    fragColor = vec4(ApplyBloomThreshold(SafeColor(texture(_PostFXSource, v_Uv).rgb)), 1.0);
}

#pass BloomPrefilterFireflies
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    // Weighting each tap by 1 / (1 + luminance) keeps a single very bright texel from blooming
    // into a flickering blob as it moves across texels.
    const vec2 offsets[9] = vec2[9](vec2(0.0, 0.0), vec2(-1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, -1.0),
                                    vec2(1.0, 1.0), vec2(-2.0, 0.0), vec2(2.0, 0.0), vec2(0.0, -2.0),
                                    vec2(0.0, 2.0));
    vec2 texel = TexelSize(_PostFXSource);
    vec3 c = vec3(0.0);
    float weightSum = 0.0;
    for (int i = 0; i < 9; ++i) {
        vec3 tap = ApplyBloomThreshold(SafeColor(texture(_PostFXSource, v_Uv + offsets[i] * texel).rgb));
        float w = 1.0 / (Luminance(tap) + 1.0);
        c += tap * w;
        weightSum += w;
    }
    fragColor = vec4(c / weightSum, 1.0);
}

#pass BloomScatter
#pragma multi_compile _ _BLOOM_BICUBIC
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    vec3 high = texture(_PostFXSource2, v_Uv).rgb;
    fragColor = vec4(mix(high, BloomLowRes(v_Uv), _BloomIntensity), 1.0);
}

#pass BloomScatterFinal
#pragma multi_compile _ _BLOOM_BICUBIC
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    // The thresholded light left the picture at the prefilter; what stayed below the threshold comes
    // back here so scattering only moves energy, never removes it.
    vec4 high = texture(_PostFXSource2, v_Uv);
    vec3 low = BloomLowRes(v_Uv);
    vec3 safeHigh = SafeColor(high.rgb);
    low += safeHigh - ApplyBloomThreshold(safeHigh);
    fragColor = vec4(mix(safeHigh, low, _BloomIntensity), high.a);
}

#pass BloomVertical
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    // The nine binomial taps in five: source and target are the same size, so each pair of
    // neighbouring texels on a side is one bilinear tap placed between them by their weights
    // (56 and 28 at 1 1/3 texels, 8 and 1 at 3 1/9), which filtering gives back exactly.
    const float offsets[3] = float[3](0.0, 1.3333333, 3.1111111);
    const float weights[3] = float[3](0.2734375, 0.328125, 0.03515625);
    vec2 texel = TexelSize(_PostFXSource);
    vec3 c = texture(_PostFXSource, v_Uv).rgb * weights[0];
    for (int i = 1; i < 3; ++i) {
        vec2 offset = vec2(0.0, offsets[i] * texel.y);
        c += (texture(_PostFXSource, v_Uv + offset).rgb + texture(_PostFXSource, v_Uv - offset).rgb) * weights[i];
    }
    fragColor = vec4(c, 1.0);
}

#pass Copy
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    fragColor = texture(_PostFXSource, v_Uv);
}

#pass ColorGradingNone
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    fragColor = BakeLut(0);
}

#pass ColorGradingACES
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    fragColor = BakeLut(1);
}

#pass ColorGradingNeutral
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    fragColor = BakeLut(2);
}

#pass ColorGradingReinhard
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    fragColor = BakeLut(3);
}

#pass ApplyColorGrading
Blend [_FinalSrcBlend] [_FinalDstBlend]
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    fragColor = vec4(GradeSource(v_Uv), 1.0);
}

#pass ApplyColorGradingWithLuma
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    // Luma in alpha for an anti-aliasing pass that follows.
    vec3 c = GradeSource(v_Uv);
    fragColor = vec4(c, dot(c, vec3(0.299, 0.587, 0.114)));
}

#pass FinalRescale
Blend [_FinalSrcBlend] [_FinalDstBlend]
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    // The viewport does the rescale; bilinear filtering of the source does the rest.
    fragColor = texture(_PostFXSource, v_Uv);
}

#pass FXAA
Blend [_FinalSrcBlend] [_FinalDstBlend]
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    fragColor = Fxaa(v_Uv, false);
}

#pass FXAAWithLuma
Blend [_FinalSrcBlend] [_FinalDstBlend]
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    fragColor = Fxaa(v_Uv, true);
}

#pass ApplyColorGradingWithBloom
#pragma multi_compile _ _BLOOM_BICUBIC
Blend [_FinalSrcBlend] [_FinalDstBlend]
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    // The world (_PostFXSource) plus the pyramid's top level (_PostFXSource2), then graded.
    vec3 high = texture(_PostFXSource, v_Uv).rgb;
    fragColor = vec4(Grade(UpsampleLevel(_PostFXSource2, v_Uv) * _BloomIntensity + high), 1.0);
}

#pass ApplyColorGradingWithScatteredBloom
#pragma multi_compile _ _BLOOM_BICUBIC
Blend [_FinalSrcBlend] [_FinalDstBlend]
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    // As BloomScatterFinal, then graded: what stayed below the threshold comes back to the scattered
    // light, so scattering only moves energy.
    vec3 safeHigh = SafeColor(texture(_PostFXSource, v_Uv).rgb);
    vec3 low = UpsampleLevel(_PostFXSource2, v_Uv) + safeHigh - ApplyBloomThreshold(safeHigh);
    fragColor = vec4(Grade(mix(safeHigh, low, _BloomIntensity)), 1.0);
}

#pass BloomBlur
ZTest Always
ZWrite Off
Cull Off
#vertex
void main() {
    FullScreenTriangle();
}
#fragment
void main() {
    // BloomHorizontal then BloomVertical in one draw, for the small levels where a pass costs more
    // than its pixels: each bilinear tap at an even offset averages a 2 x 2 block of the source
    // (twice the target's size), as the horizontal pass's taps do, and the 7 x 7 taps carry the
    // binomial weights of both passes without their outermost pair (under 2 % of the weight).
    const float weights[7] = float[7](8.0, 28.0, 56.0, 70.0, 56.0, 28.0, 8.0);
    vec2 texel = TexelSize(_PostFXSource);
    vec3 c = vec3(0.0);
    for (int y = 0; y < 7; ++y) {
        vec3 row = vec3(0.0);
        for (int x = 0; x < 7; ++x)
            row += texture(_PostFXSource, v_Uv + vec2(float(x - 3), float(y - 3)) * 2.0 * texel).rgb * weights[x];
        c += row * weights[y];
    }
    fragColor = vec4(c / (254.0 * 254.0), 1.0);
}
