// Snow on position-only meshes: facet normals from screen-space derivatives give the low-poly look;
// bright blue-white in the sun, cool blue in shade, and a faint sparkle where the sun catches it.
Shader "World/Snow"
Queue Geometry

#common
#include "../include/WorldLighting.glsl"

#pass Forward
Tags { "LightMode"="RivuzOriro" }
#pragma multi_compile _ _DIRECTIONAL_PCF3 _DIRECTIONAL_PCF5 _DIRECTIONAL_PCF7
#pragma multi_compile _ _CASCADE_BLEND_SOFT _CASCADE_BLEND_DITHER
#vertex
in vec3 a_Position;
out vec3 v_PositionWS;
void main() {
    vec4 world = OBJECT_TO_WORLD * vec4(a_Position, 1.0);
    v_PositionWS = world.xyz;
    gl_Position = _MatrixVP * world;
}
#fragment
in vec3 v_PositionWS;
out vec4 fragColor;

const vec3 SnowLit = vec3(0.95, 0.97, 1.0);
const vec3 SnowShade = vec3(0.52, 0.64, 0.88);

float Hash(vec3 p) {
    p = fract(p * vec3(0.1031, 0.1030, 0.0973));
    p += dot(p, p.yxz + 33.33);
    return fract((p.x + p.y) * p.z);
}

void main() {
    // One normal per triangle, pointing back at the camera whichever way the mesh is wound.
    vec3 normalWS = normalize(cross(dFdx(v_PositionWS), dFdy(v_PositionWS)));
    vec3 toCamera = _WorldSpaceCameraPos.xyz - v_PositionWS;
    if (dot(normalWS, toCamera) < 0.0) normalWS = -normalWS;

    float sun = SunAmount(v_PositionWS, normalWS);
    // Shade follows the sky light (bluer on faces turned up), sun follows the light's own colour.
    vec3 shade = SnowShade * (0.6 + 0.4 * HemisphereAmbient(normalWS) / AmbientSky);
    vec3 lit = SnowLit * (0.6 + 0.4 * SunColor() / SunScale);
    vec3 color = mix(shade, lit, sun);

    // Sparkle: rare cells of the surface glint for a moment when lit and seen near the mirror angle.
    // A glint is a small soft point inside its cell, not the whole cell, so close up it reads as a
    // sparkle rather than a grain of noise.
    vec3 grain = v_PositionWS * 24.0;
    vec3 cell = floor(grain);
    vec3 inCell = fract(grain) - 0.5;
    float point = 1.0 - smoothstep(0.08, 0.3, length(inCell - normalWS * dot(inCell, normalWS)));
    float glint = step(0.997, Hash(cell + floor(_Time.y * 1.5))) * point;
    vec3 viewDir = normalize(toCamera);
    vec3 towardsLight = _DirectionalLightDirectionsAndMasks[0].xyz;
    float mirror = pow(max(dot(reflect(-towardsLight, normalWS), viewDir), 0.0), 4.0);
    color += vec3(0.45) * glint * mirror * sun;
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
