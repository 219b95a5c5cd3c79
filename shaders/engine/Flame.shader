// The fluid flame's quad: the simulation's picture (fire colour in rgb, gas density in alpha). The fire
// is added onto the scene so it glows; with _Smoke above 0 the cooled gas of the tail (the dark reds of
// the ramp) also dims what is behind it a little, like the soot at the end of a jet of flame.
Shader "Engine/Flame"
Queue Transparent

#pass Forward
Tags { "LightMode"="RivuzOriro" }
Blend One OneMinusSrcAlpha
ZWrite Off
Cull Off
#vertex
in vec3 a_Position;
in vec2 a_TexCoord0;
out vec2 v_Uv;
void main() {
    v_Uv = a_TexCoord0;
    gl_Position = _MatrixVP * (OBJECT_TO_WORLD * vec4(a_Position, 1.0));
}
#fragment
uniform sampler2D _MainTex;
uniform float _Smoke;
in vec2 v_Uv;
const float CoreGain = 4.0;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_Uv);
    if (c.a <= 0.002) discard;
    // The ramp's green rises with heat: where it is low the gas has cooled to soot.
    float cool = 1.0 - smoothstep(0.05, 0.45, c.g);
    float soot = clamp(c.a * _Smoke * cool, 0.0, 0.85);
    // Where the fire is dense it also covers what lies behind it, so it keeps its colour over the
    // white snow instead of adding up to white.
    float cover = clamp(c.a * (1.0 - cool) * 0.8, 0.0, 0.7);
    // The hot core (the ramp's yellow to white end) burns brighter than white, so bloom haloes it.
    float hot = smoothstep(0.35, 0.85, c.g) * smoothstep(0.2, 0.6, c.a);
    vec3 fire = c.rgb * c.a * (1.0 + CoreGain * hot);
    fragColor = vec4(fire + vec3(0.05, 0.035, 0.03) * soot, max(soot, cover));
}
