// The world-space bar of a timed action: a dark rounded track with a bright fill that grows from the
// left to "Fill" (0..1) and a light rim, so it reads over snow and ground alike. Drawn on a unit
// quad whose uvs span the bar; the object's x and y scale give its proportions, so the ends stay
// round however the template stretches it.
Shader "World/ProgressBar"
Queue Transparent

#common
uniform vec4 _BaseColor;
uniform vec4 _TrackColor;
uniform float Fill;

#pass WorldUI
Tags { "LightMode"="ZoruzOzuzeVA" }
Blend SrcAlpha OneMinusSrcAlpha
ZWrite Off
Cull Off
#vertex
in vec3 a_Position;
in vec2 a_TexCoord0;
out vec2 v_Uv;
out float v_Aspect;
void main() {
    v_Uv = a_TexCoord0;
    v_Aspect = length(OBJECT_TO_WORLD[0].xyz) / max(length(OBJECT_TO_WORLD[1].xyz), 1e-6);
    gl_Position = _MatrixVP * (OBJECT_TO_WORLD * vec4(a_Position, 1.0));
}
#fragment
in vec2 v_Uv;
in float v_Aspect;
out vec4 fragColor;

// Signed distance to a rounded box centred at the origin (negative inside).
float RoundedBox(vec2 p, vec2 halfSize, float radius) {
    vec2 q = abs(p) - halfSize + radius;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

void main() {
    float aspect = max(v_Aspect, 1.0);
    // In units of the bar's height: x spans [-aspect/2, aspect/2], y spans [-1/2, 1/2].
    vec2 p = (v_Uv - 0.5) * vec2(aspect, 1.0);
    float aa = fwidth(p.y) * 1.2;
    float outer = RoundedBox(p, vec2(aspect * 0.5, 0.5), 0.5);
    float track = smoothstep(aa, -aa, outer);
    if (track <= 0.0) discard;

    // The fill is an inset rounded bar clipped at the fill line, so an empty bar shows no sliver.
    const float inset = 0.16;
    float fill = clamp(Fill, 0.0, 1.0);
    float inner = RoundedBox(p, vec2(aspect * 0.5 - inset, 0.5 - inset), 0.5 - inset);
    float filledX = -aspect * 0.5 + inset + fill * (aspect - 2.0 * inset);
    float inFill = smoothstep(aa, -aa, inner) * smoothstep(aa, -aa, p.x - filledX) * step(0.001, fill);
    // A lighter upper half gives the fill a little body.
    vec3 fillColor = _BaseColor.rgb * (p.y > 0.05 ? 1.12 : 0.92);
    float rim = smoothstep(aa, -aa, outer) - smoothstep(aa, -aa, outer + 0.07);

    vec3 color = mix(_TrackColor.rgb, fillColor, inFill);
    color = mix(color, vec3(1.0), rim * 0.85);
    float alpha = track * mix(_TrackColor.a, 1.0, max(inFill, rim));
    fragColor = vec4(color, alpha);
}
