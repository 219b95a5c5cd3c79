// Screen-space ambient occlusion between the opaque and the transparent draws. The Occlusion pass
// writes the occlusion factor into a half-size single-channel target ("_SSAOTexture"); the global fog
// multiplies it onto the world in its own draw, or, without fog, the Apply pass does. Reads the copied
// world depth ("_CameraDepthTexture"): view positions come from depth through "AOUVToView" (screen uv
// to a view ray at depth 1), normals from the neighbouring depths.
//
// Settings: SSAORadius (world units sampled around a point), SSAOFalloff (distance over which an
// occluder's weight fades to nothing, so a far wall does not darken the ground in front of it),
// SSAOArea (cosine bias: occluders closer than this to the surface's own plane do not count, which
// keeps flat and gently curved ground clean), SSAOIntensity (strength), SSAOProjectionScale (frame
// index 0..7 turning the sample pattern).
Shader "Hidden/SSAO"

#pass Occlusion
ZTest Always
ZWrite Off
Cull Off
#vertex
out vec2 v_Uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_Uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#fragment
uniform highp sampler2D _CameraDepthTexture;
uniform float SSAOIntensity;
uniform float SSAOArea;
uniform float SSAOFalloff;
uniform float SSAORadius;
uniform float SSAOProjectionScale;
uniform vec4 AOUVToView;
in vec2 v_Uv;
out vec4 fragColor;

const int SampleCount = 12;
const float GoldenAngle = 2.39996323;

// Distance along the view axis from the GL depth-buffer value (perspective projection).
float EyeDepth(float raw) {
    float ndc = raw * 2.0 - 1.0;
    return _MatrixP[3][2] / (ndc + _MatrixP[2][2]);
}

// View space with +z into the screen, x right, y up.
vec3 ViewPosition(vec2 uv, float raw) {
    return vec3(uv * AOUVToView.xy + AOUVToView.zw, 1.0) * EyeDepth(raw);
}

float InterleavedGradientNoise(vec2 pixel) {
    return fract(52.9829189 * fract(dot(pixel, vec2(0.06711056, 0.00583715))));
}

void main() {
    // The pipeline binds a 1 x 1 stand-in when it made no depth copy: nothing to occlude with.
    ivec2 depthSize = textureSize(_CameraDepthTexture, 0);
    // Drawn at half size, a pixel's centre falls between depth texels: work from the centre of the
    // texel it reads, or the rebuilt point would sit off its surface (see the samples below).
    vec2 centreUv = (floor(v_Uv * vec2(depthSize)) + 0.5) / vec2(depthSize);
    float raw = texture(_CameraDepthTexture, centreUv).r;
    if (depthSize.x <= 1 || raw >= 1.0 || SSAORadius <= 0.0) {
        fragColor = vec4(1.0);
        return;
    }
    vec2 texel = 1.0 / vec2(depthSize);
    vec3 p = ViewPosition(centreUv, raw);

    // Of the two neighbours on each axis, the one closer in depth lies on the same surface.
    vec3 right = ViewPosition(centreUv + vec2(texel.x, 0.0), texture(_CameraDepthTexture, centreUv + vec2(texel.x, 0.0)).r);
    vec3 left = ViewPosition(centreUv - vec2(texel.x, 0.0), texture(_CameraDepthTexture, centreUv - vec2(texel.x, 0.0)).r);
    vec3 up = ViewPosition(centreUv + vec2(0.0, texel.y), texture(_CameraDepthTexture, centreUv + vec2(0.0, texel.y)).r);
    vec3 down = ViewPosition(centreUv - vec2(0.0, texel.y), texture(_CameraDepthTexture, centreUv - vec2(0.0, texel.y)).r);
    vec3 dx = abs(right.z - p.z) < abs(p.z - left.z) ? right - p : p - left;
    vec3 dy = abs(up.z - p.z) < abs(p.z - down.z) ? up - p : p - down;
    vec3 n = normalize(cross(dx, dy));
    if (dot(n, p) > 0.0) n = -n;  // towards the camera

    // The world radius as a screen extent at this depth.
    vec2 radiusUv = SSAORadius / (AOUVToView.xy * p.z);
    float rotation = (InterleavedGradientNoise(gl_FragCoord.xy) + SSAOProjectionScale * 0.125) * 6.2831853;
    float falloff2 = max(SSAOFalloff * SSAOFalloff, 0.00001);
    float occlusion = 0.0;
    for (int i = 0; i < SampleCount; ++i) {
        float f = (float(i) + 0.5) / float(SampleCount);
        float angle = rotation + float(i) * GoldenAngle;
        vec2 uv = centreUv + vec2(cos(angle), sin(angle)) * (f * f) * radiusUv;
        if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) continue;
        // The depth belongs to the texel's centre: rebuilding the point anywhere else in the texel
        // would lift it off its surface and make steep ground occlude itself.
        uv = (floor(uv * vec2(depthSize)) + 0.5) * texel;
        float sampleRaw = texture(_CameraDepthTexture, uv).r;
        if (sampleRaw >= 1.0) continue;
        vec3 v = ViewPosition(uv, sampleRaw) - p;
        float distance2 = dot(v, v);
        float cosine = dot(v, n) * inversesqrt(distance2 + 0.000001);
        float weight = 1.0 - clamp(distance2 / falloff2, 0.0, 1.0);
        occlusion += max(cosine - SSAOArea, 0.0) / max(1.0 - SSAOArea, 0.001) * weight;
    }
    float ao = clamp(1.0 - SSAOIntensity * occlusion / float(SampleCount), 0.0, 1.0);
    fragColor = vec4(ao, ao, ao, 1.0);
}

#pass Apply
Blend DstColor Zero
ZTest Always
ZWrite Off
Cull Off
#vertex
out vec2 v_Uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_Uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#fragment
uniform highp sampler2D _SSAOTexture;
in vec2 v_Uv;
out vec4 fragColor;

void main() {
    float ao = texture(_SSAOTexture, v_Uv).r;
    fragColor = vec4(ao, ao, ao, 1.0);
}
