// Render-test shader: flat base colour lit by one directional light (Lambert plus ambient), with a
// shadow caster pass.
Shader "Test/Lit"
Queue Geometry

#common
uniform vec4 _BaseColor;
uniform vec4 _LightDirection;  // towards the light
uniform vec4 _LightColor;
uniform vec4 _Ambient;

#pass Forward
Tags { "LightMode"="Forward" }
ZWrite On
ZTest LEqual
Cull Back
#vertex
in vec3 a_Position;
in vec3 a_Normal;
out vec3 v_Normal;
void main() {
    vec4 world = OBJECT_TO_WORLD * vec4(a_Position, 1.0);
    v_Normal = mat3(OBJECT_TO_WORLD) * a_Normal;
    gl_Position = _MatrixVP * world;
}
#fragment
in vec3 v_Normal;
out vec4 fragColor;
void main() {
    float ndotl = max(dot(normalize(v_Normal), normalize(_LightDirection.xyz)), 0.0);
    vec3 lit = _BaseColor.rgb * (_Ambient.rgb + _LightColor.rgb * ndotl);
    fragColor = vec4(lit, _BaseColor.a);
}

#pass ShadowCaster
Tags { "LightMode"="ShadowCaster" }
ColorMask 0
#vertex
in vec3 a_Position;
void main() {
    gl_Position = _MatrixVP * (OBJECT_TO_WORLD * vec4(a_Position, 1.0));
}
#fragment
out vec4 fragColor;
void main() {
    fragColor = vec4(0.0);
}
