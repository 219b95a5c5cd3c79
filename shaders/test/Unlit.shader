// Render-test shader: a flat colour with material-driven blending, plus a keyword that tints it.
Shader "Test/Unlit"
Queue Transparent

#pass Forward
Tags { "LightMode"="Forward" }
Blend [_SrcBlend] [_DstBlend]
ZWrite Off
Cull Off
#pragma multi_compile _ TINT_RED
#vertex
in vec3 a_Position;
void main() {
    gl_Position = _MatrixVP * (OBJECT_TO_WORLD * vec4(a_Position, 1.0));
}
#fragment
uniform vec4 _Color;
out vec4 fragColor;
void main() {
#ifdef TINT_RED
    fragColor = vec4(1.0, 0.0, 0.0, 1.0);
#else
    fragColor = _Color;
#endif
}
