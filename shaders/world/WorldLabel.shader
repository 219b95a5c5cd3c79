// World-space UI pictures (a label's currency icon): the icon texture tinted by the material colour
// and the vertex colour, alpha blended, drawn by the pipeline after everything else so
// post-processing never touches it. Text uses the engine's SDF text shader, whose world pass carries
// the same tag.
Shader "World/WorldLabel"
Queue Transparent

#common
uniform vec4 _BaseColor;
uniform sampler2D _MainTex;

#pass WorldUI
Tags { "LightMode"="ZoruzOzuzeVA" }
Blend SrcAlpha OneMinusSrcAlpha
ZWrite Off
Cull Off
#vertex
in vec3 a_Position;
in vec4 a_Color;
in vec2 a_TexCoord0;
out vec4 v_Color;
out vec2 v_Uv;
void main() {
    v_Color = _BaseColor * a_Color;
    v_Uv = a_TexCoord0;
    gl_Position = _MatrixVP * (OBJECT_TO_WORLD * vec4(a_Position, 1.0));
}
#fragment
in vec4 v_Color;
in vec2 v_Uv;
out vec4 fragColor;
void main() {
    vec4 c = v_Color * texture(_MainTex, v_Uv);
    // Fully clear texels would still cost blending and can fringe against the snow behind them.
    if (c.a <= 0.004) discard;
    fragColor = c;
}
