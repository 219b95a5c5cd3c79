// Screen-space UI images: the texture (white for plain colours) times the vertex colour, blended
// over the frame without depth. The canvas batches graphics in draw order, so no sorting happens here.
Shader "UI/Default"
Queue Overlay

#pass UI
Tags { "LightMode"="UI" }
Blend SrcAlpha OneMinusSrcAlpha
ZTest Always
ZWrite Off
Cull Off
#vertex
in vec3 a_Position;
in vec4 a_Color;
in vec2 a_TexCoord0;
out vec2 v_Uv;
out vec4 v_Color;
void main() {
    v_Uv = a_TexCoord0;
    v_Color = a_Color;
    gl_Position = _MatrixVP * (OBJECT_TO_WORLD * vec4(a_Position, 1.0));
}
#fragment
uniform sampler2D _MainTex;
in vec2 v_Uv;
in vec4 v_Color;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_Uv) * v_Color;
}
