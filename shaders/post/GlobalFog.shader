// Global distance fog, one full-screen draw blended over the world colour between the opaque and
// the transparent draws. Reads the copied world depth ("_CameraDepthTexture") and rebuilds world
// positions with the inverse view-projection. "_GlobalFogColor" is the fog colour with the fog
// distance in w: at that distance (beyond _FogStart) the fog covers 63 % of a surface, and it closes
// in smoothly after that.
//
// The pipeline draws no sky while a global fog material is set, so this pass also paints the
// background: the fog colour at the horizon, blending into _FogSkyColor (material colour; alpha =
// how much of it) towards the zenith.
//
// When ambient occlusion ran ("_SSAOInFog" 1), its half-size factor ("_SSAOTexture") darkens the
// world under the fog in the same draw: the blend is One SrcAlpha, so the result is the fog's share
// (colour times coverage, in rgb) plus the world times occlusion times what the fog leaves (alpha).
Shader "Hidden/GlobalFog"

#pass Fog
Blend One SrcAlpha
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
uniform highp sampler2D _SSAOTexture;
uniform float _SSAOInFog;
uniform vec4 _GlobalFogColor;
uniform vec4 _FogSkyColor;
uniform float _FogStart;
in vec2 v_Uv;
out vec4 fragColor;

void main() {
    // A 1 x 1 stand-in means the pipeline made no depth copy: leave the picture alone rather than
    // fog everything at one made-up distance.
    if (textureSize(_CameraDepthTexture, 0).x <= 1) {
        fragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    float raw = texture(_CameraDepthTexture, v_Uv).r;
    vec4 world = _MatrixInvVP * vec4(v_Uv * 2.0 - 1.0, raw * 2.0 - 1.0, 1.0);
    vec3 toPixel = world.xyz / world.w - _WorldSpaceCameraPos.xyz;
    if (raw >= 1.0) {
        float up = clamp(normalize(toPixel).y, 0.0, 1.0);
        float sky = (1.0 - (1.0 - up) * (1.0 - up)) * _FogSkyColor.a;
        fragColor = vec4(mix(_GlobalFogColor.rgb, _FogSkyColor.rgb, sky), 0.0);
        return;
    }
    float d = max(length(toPixel) - _FogStart, 0.0) / max(_GlobalFogColor.w, 0.0001);
    float cover = 1.0 - exp(-d * d);
    float ao = _SSAOInFog > 0.5 ? texture(_SSAOTexture, v_Uv).r : 1.0;
    fragColor = vec4(_GlobalFogColor.rgb * cover, ao * (1.0 - cover));
}
