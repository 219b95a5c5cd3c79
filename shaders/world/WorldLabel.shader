// World-space UI shapes (label plates, markers): unlit material colour times vertex colour, alpha
// blended, drawn by the pipeline after everything else so post-processing never touches it. Text
// uses the engine's SDF text shader, whose world pass carries the same tag.
Shader "World/WorldLabel"
Queue Transparent

#common
uniform vec4 _BaseColor;

#pass WorldUI
Tags { "LightMode"="ZoruzOzuzeVA" }
Blend SrcAlpha OneMinusSrcAlpha
ZWrite Off
Cull Off
#vertex
in vec3 a_Position;
in vec4 a_Color;
out vec4 v_Color;
void main() {
    v_Color = _BaseColor * a_Color;
    gl_Position = _MatrixVP * (OBJECT_TO_WORLD * vec4(a_Position, 1.0));
}
#fragment
in vec4 v_Color;
out vec4 fragColor;
void main() {
    fragColor = v_Color;
}
