// The world's lighting: one soft, warm sun with cascaded shadows over a sky-to-ground hemispherical
// ambient. The lit world shaders (world/Lit, world/Snow, world/Ground) include it in their #common
// section; it declares the sun and shadow uniforms the pipeline sets and, in fragment stages, the
// ambient, shadow and sun functions.
uniform int _DirectionalLightCount;
uniform vec4 _DirectionalLightColors[1];
uniform vec4 _DirectionalLightDirectionsAndMasks[1];
uniform vec4 _DirectionalLightShadowData[1];
uniform sampler2DShadow _DirectionalShadowAtlas;
uniform mat4 _DirectionalShadowMatrices[4];
uniform int _CascadeCount;
uniform vec4 _CascadeCullingSpheres[4];
uniform vec4 _CascadeData[4];
uniform vec4 _ShadowAtlasSize;
uniform vec4 _ShadowDistanceFade;
uniform float _ShadowPancaking;

#ifdef FRAGMENT
// Cool sky light from above, a warm bounce from below: shaded sides read blue, undersides warm.
const vec3 AmbientSky = vec3(0.48, 0.55, 0.68);
const vec3 AmbientGround = vec3(0.40, 0.35, 0.31);
// A sun of intensity 1 plus the sky light brings a white surface just to white.
const float SunScale = 0.62;
// Wrapping the sun's falloff past the terminator keeps the low-poly facets soft.
const float LightWrap = 0.35;

vec3 HemisphereAmbient(vec3 normalWS) {
    return mix(AmbientGround, AmbientSky, normalWS.y * 0.5 + 0.5);
}

float FadedShadowStrength(float distance, float scale, float fade) {
    return clamp((1.0 - distance * scale) * fade, 0.0, 1.0);
}

// Bilinear compare taps spread over the filter's footprint (PCF2x2 is one hardware tap).
float FilterDirectionalShadow(vec3 positionSTS) {
#if defined(_DIRECTIONAL_PCF3) || defined(_DIRECTIONAL_PCF5) || defined(_DIRECTIONAL_PCF7)
#if defined(_DIRECTIONAL_PCF3)
    const int Taps = 2;
    const float Spacing = 1.0;
#elif defined(_DIRECTIONAL_PCF5)
    const int Taps = 3;
    const float Spacing = 1.5;
#else
    const int Taps = 4;
    const float Spacing = 1.6666667;
#endif
    float start = -0.5 * float(Taps - 1) * Spacing;
    float sum = 0.0;
    for (int y = 0; y < Taps; ++y) {
        for (int x = 0; x < Taps; ++x) {
            vec2 offset = (vec2(float(x), float(y)) * Spacing + start) * _ShadowAtlasSize.y;
            sum += texture(_DirectionalShadowAtlas, vec3(positionSTS.xy + offset, positionSTS.z));
        }
    }
    return sum / float(Taps * Taps);
#else
    return texture(_DirectionalShadowAtlas, positionSTS);
#endif
}

// Interleaved gradient noise: a fixed screen-space threshold in 0..1 that varies from pixel to pixel.
float CascadeDither(vec2 pixel) {
    return fract(52.9829189 * fract(dot(pixel, vec2(0.06711056, 0.00583715))));
}

struct ShadowData {
    int CascadeIndex;
    float CascadeBlend;
    float Strength;
};

ShadowData GetShadowData(vec3 positionWS, float viewDepth) {
    ShadowData data;
    data.CascadeBlend = 1.0;
    data.Strength = FadedShadowStrength(viewDepth, _ShadowDistanceFade.x, _ShadowDistanceFade.y);
    int i = 0;
    for (; i < _CascadeCount; ++i) {
        vec4 sphere = _CascadeCullingSpheres[i];
        vec3 d = positionWS - sphere.xyz;
        float distanceSq = dot(d, d);
        if (distanceSq < sphere.w) {
            float fade = FadedShadowStrength(distanceSq, _CascadeData[i].x, _ShadowDistanceFade.z);
            if (i == _CascadeCount - 1)
                data.Strength *= fade;
            else
                data.CascadeBlend = fade;
            break;
        }
    }
    // Beyond the last cascade, or no cascades at all: nothing shadows the point.
    if (i >= _CascadeCount) data.Strength = 0.0;
#if defined(_CASCADE_BLEND_DITHER)
    // In the fade band a pixel takes the next cascade with the band's share: one lookup instead of
    // two, and the dither pattern hides the seam.
    else if (data.CascadeBlend < CascadeDither(gl_FragCoord.xy))
        i += 1;
#endif
    data.CascadeIndex = min(i, 3);
    return data;
}

float SampleCascade(vec3 positionWS, vec3 normalWS, int tile, int cascade, float normalBias) {
    vec3 offset = normalWS * (normalBias * _CascadeData[cascade].y);
    vec3 positionSTS = (_DirectionalShadowMatrices[tile] * vec4(positionWS + offset, 1.0)).xyz;
    return FilterDirectionalShadow(positionSTS);
}

float DirectionalShadowAttenuation(vec3 positionWS, vec3 normalWS, float viewDepth) {
    vec4 light = _DirectionalLightShadowData[0];
    ShadowData global = GetShadowData(positionWS, viewDepth);
    // A negative light strength means the sun could cast shadows but nothing is in range.
    float strength = light.x * global.Strength;
    if (strength <= 0.0) return 1.0;
    int tile = int(light.y) + global.CascadeIndex;
    float shadow = SampleCascade(positionWS, normalWS, tile, global.CascadeIndex, light.z);
#if defined(_CASCADE_BLEND_SOFT)
    if (global.CascadeBlend < 1.0) {
        float next = SampleCascade(positionWS, normalWS, tile + 1, global.CascadeIndex + 1, light.z);
        shadow = mix(next, shadow, global.CascadeBlend);
    }
#endif
    return mix(1.0, shadow, strength);
}

float ViewDepth(vec3 positionWS) {
    return -(_MatrixV * vec4(positionWS, 1.0)).z;
}

// The sun's share at a point (0 in full shadow or facing away, 1 in full light).
float SunAmount(vec3 positionWS, vec3 normalWS) {
    if (_DirectionalLightCount < 1) return 0.0;
    vec3 towardsLight = _DirectionalLightDirectionsAndMasks[0].xyz;
    float wrapped = clamp((dot(normalWS, towardsLight) + LightWrap) / (1.0 + LightWrap), 0.0, 1.0);
    if (wrapped <= 0.0) return 0.0;
    return wrapped * DirectionalShadowAttenuation(positionWS, normalWS, ViewDepth(positionWS));
}

vec3 SunColor() {
    return _DirectionalLightCount > 0 ? _DirectionalLightColors[0].rgb * SunScale : vec3(0.0);
}
#endif
