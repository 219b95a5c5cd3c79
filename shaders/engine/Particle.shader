// Particle billboards: each particle is four vertices at its centre; the vertex stage spreads the
// corners along the camera's right and up axes, so billboards face the camera from any side. A soft
// round sprite is drawn procedurally. Blending comes from the material (alpha or additive).
Shader "Engine/Particle"
Queue Transparent

#pass Forward
Tags { "LightMode"="RivuzOriro" }
Blend [_SrcBlend] [_DstBlend]
ZWrite Off
Cull Off
#vertex
in vec3 a_Position;
in vec4 a_Color;
in vec4 a_TexCoord0;
out vec2 v_Uv;
out vec4 v_Color;
void main() {
    // Rows 0 and 1 of the view matrix are the camera's right and up axes in world space.
    vec3 right = vec3(_MatrixV[0][0], _MatrixV[1][0], _MatrixV[2][0]);
    vec3 up = vec3(_MatrixV[0][1], _MatrixV[1][1], _MatrixV[2][1]);
    vec3 center = (OBJECT_TO_WORLD * vec4(a_Position, 1.0)).xyz;
    vec3 world = center + (right * a_TexCoord0.x + up * a_TexCoord0.y) * a_TexCoord0.z;
    v_Uv = a_TexCoord0.xy + 0.5;
    v_Color = a_Color;
    gl_Position = _MatrixVP * vec4(world, 1.0);
}
#fragment
in vec2 v_Uv;
in vec4 v_Color;
out vec4 fragColor;
void main() {
    float r = length(v_Uv - 0.5) * 2.0;
    float a = v_Color.a * (1.0 - smoothstep(0.4, 1.0, r));
    if (a <= 0.002) discard;
    fragColor = vec4(v_Color.rgb, a);
}
