// The fluid flame's quad: the simulation's picture (fire colour in rgb, smoke density in alpha) added
// onto the scene, so the flame glows and never darkens what is behind it.
Shader "Engine/Flame"
Queue Transparent

#pass Forward
Tags { "LightMode"="RivuzOriro" }
Blend SrcAlpha One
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
in vec2 v_Uv;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_Uv);
    if (c.a <= 0.002) discard;
    fragColor = c;
}
