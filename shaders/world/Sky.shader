// The sky: a vertical gradient from a pale horizon to a cool blue zenith, with a faint warm glow
// around the sun. Drawn by the pipeline as a full-screen triangle at the far plane, so it only fills
// what the world left empty.
Shader "World/Sky"
Queue Background

#common
uniform int _DirectionalLightCount;
uniform vec4 _DirectionalLightDirectionsAndMasks[1];

#pass Sky
ZTest LEqual
ZWrite Off
Cull Off
#vertex
out vec3 v_Ray;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = _MatrixInvVP * vec4(p, 1.0, 1.0);
    v_Ray = far.xyz / far.w - _WorldSpaceCameraPos.xyz;
    gl_Position = vec4(p, 1.0, 1.0);
}
#fragment
in vec3 v_Ray;
out vec4 fragColor;

// The same horizon and zenith as the distance fog paints where it replaces the sky, so a pipeline
// without fog keeps the look.
const vec3 Zenith = vec3(0.46, 0.66, 0.93);
const vec3 Horizon = vec3(0.80, 0.87, 0.95);
const vec3 Below = vec3(0.68, 0.75, 0.85);
const vec3 Glow = vec3(1.0, 0.86, 0.66);

void main() {
    vec3 d = normalize(v_Ray);
    float up = 1.0 - (1.0 - max(d.y, 0.0)) * (1.0 - max(d.y, 0.0));
    vec3 color = d.y >= 0.0 ? mix(Horizon, Zenith, up) : mix(Horizon, Below, min(-d.y * 4.0, 1.0));
    if (_DirectionalLightCount > 0) {
        float sun = max(dot(d, _DirectionalLightDirectionsAndMasks[0].xyz), 0.0);
        color = mix(color, Glow, 0.25 * pow(sun, 6.0));
    }
    fragColor = vec4(color, 1.0);
}
