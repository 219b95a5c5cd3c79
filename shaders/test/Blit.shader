// Render-test copy shader over a full-screen triangle: pass 0 copies colour, pass 1 copies depth,
// pass 2 shows depth as grey, all from _SourceTexture.
Shader "Test/Blit"

#pass CopyColor
ZTest Always
ZWrite Off
Cull Off
#vertex
out vec2 v_Uv;
void main() {
    // Three vertices covering the screen: (-1,-1), (3,-1), (-1,3).
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_Uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#fragment
uniform sampler2D _SourceTexture;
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
uniform sampler2D _SourceTexture;
in vec2 v_Uv;
out vec4 fragColor;
void main() {
    gl_FragDepth = texture(_SourceTexture, v_Uv).r;
    fragColor = vec4(0.0);
}

#pass DepthToGrey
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
uniform sampler2D _SourceTexture;
in vec2 v_Uv;
out vec4 fragColor;
void main() {
    float d = texture(_SourceTexture, v_Uv).r;
    fragColor = vec4(d, d, d, 1.0);
}
