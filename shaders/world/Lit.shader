// The world's lit surface: base colour (material colour times vertex colour) under the sun and the
// hemispherical ambient, with cascaded shadows. _Emission adds the base colour again, unlit, times
// that much: gems and portal lights glow past white, which is what bloom picks up.
Shader "World/Lit"
Queue Geometry

#common
#include "../include/WorldLighting.glsl"

uniform vec4 _BaseColor;
uniform float _Emission;

#pass Forward
Tags { "LightMode"="RivuzOriro" }
#pragma multi_compile _ _DIRECTIONAL_PCF3 _DIRECTIONAL_PCF5 _DIRECTIONAL_PCF7
#pragma multi_compile _ _CASCADE_BLEND_SOFT _CASCADE_BLEND_DITHER
#vertex
in vec3 a_Position;
in vec3 a_Normal;
in vec4 a_Color;
out vec3 v_PositionWS;
out vec3 v_NormalWS;
out vec4 v_Color;
void main() {
    vec4 world = OBJECT_TO_WORLD * vec4(a_Position, 1.0);
    v_PositionWS = world.xyz;
    v_NormalWS = mat3(OBJECT_TO_WORLD) * a_Normal;
    v_Color = a_Color;
    gl_Position = _MatrixVP * world;
}
#fragment
in vec3 v_PositionWS;
in vec3 v_NormalWS;
in vec4 v_Color;
out vec4 fragColor;
void main() {
    vec3 normalWS = normalize(v_NormalWS);
    vec4 base = _BaseColor * v_Color;
    float sun = SunAmount(v_PositionWS, normalWS);
    vec3 color = base.rgb * (HemisphereAmbient(normalWS) + SunColor() * sun + _Emission);
    fragColor = vec4(color, base.a);
}

#pass ShadowCaster
Tags { "LightMode"="ShadowCaster" }
ColorMask 0
#vertex
in vec3 a_Position;
void main() {
    gl_Position = _MatrixVP * (OBJECT_TO_WORLD * vec4(a_Position, 1.0));
    // Casters in front of the light's near plane are flattened onto it instead of being clipped.
    if (_ShadowPancaking > 0.5) gl_Position.z = max(gl_Position.z, -gl_Position.w);
}
#fragment
out vec4 fragColor;
void main() {
    fragColor = vec4(0.0);
}
