// The ground under the snow: a warm earthy base, varied by the ground map, with puddles where the
// puddle noise is high that darken the soil and reflect the environment.
Shader "World/Ground"
Queue Geometry

#common
#include "../include/WorldLighting.glsl"

uniform sampler2D ZevarIvodurIvu;
uniform sampler2D VevedAdozovIdi;
uniform samplerCube ZovurUvirivazuzuVor;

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

const vec3 Soil = vec3(0.58, 0.45, 0.33);

void main() {
    vec3 normalWS = normalize(v_NormalWS);
    // Both maps tile in world space; without them they read the 0.5 grey fallback, which leaves the
    // soil plain and dry.
    vec3 variation = texture(ZevarIvodurIvu, v_PositionWS.xz * 0.05).rgb * 2.0;
    float noise = texture(VevedAdozovIdi, v_PositionWS.xz * 0.08).r;
    float puddle = smoothstep(0.6, 0.68, noise);
    vec3 albedo = Soil * variation * v_Color.rgb * mix(1.0, 0.55, puddle);

    float sun = SunAmount(v_PositionWS, normalWS);
    vec3 color = albedo * (HemisphereAmbient(normalWS) + SunColor() * sun);

    vec3 viewDir = normalize(_WorldSpaceCameraPos.xyz - v_PositionWS);
    float fresnel = pow(1.0 - max(dot(viewDir, normalWS), 0.0), 4.0);
    vec3 reflection = texture(ZovurUvirivazuzuVor, reflect(-viewDir, normalWS)).rgb;
    color = mix(color, reflection, puddle * (0.15 + 0.6 * fresnel));
    fragColor = vec4(color, 1.0);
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
