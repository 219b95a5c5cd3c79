// The pipeline's copy shader over a full-screen triangle, both from _SourceTexture: pass 0 copies
// colour (blended by _CameraSrcBlend / _CameraDstBlend for the final composite), pass 1 copies depth.
Shader "World/Blit"

#common
uniform sampler2D _SourceTexture;

#pass CopyColor
Blend [_CameraSrcBlend] [_CameraDstBlend]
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
in vec2 v_Uv;
out vec4 fragColor;
void main() {
    fragColor = texture(_SourceTexture, v_Uv);
}

#pass CopyDepth
ZTest Always
ZWrite On
ColorMask 0
Cull Off
#vertex
out vec2 v_Uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_Uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#fragment
in vec2 v_Uv;
out vec4 fragColor;
void main() {
    gl_FragDepth = texture(_SourceTexture, v_Uv).r;
    fragColor = vec4(0.0);
}
