// A ground marker around a building or under the player: a flat square (or disc) whose outline band
// runs from "InnerRadius" out to the edge, softened inwards down to "InnerSmoothFrom", in the colour
// "Background". The fly-over animates the two radii with its pulse, so the band swells and thins.
// Distances are in the marker's own uv space: 0 at the centre, 1 at the edge; the square measures
// them along the nearer axis ("_Shape" 1) and the disc radially (0).
Shader "World/Highlight"
Queue Transparent

#common
uniform float InnerRadius;
uniform float InnerSmoothFrom;
uniform vec4 Background;
uniform float _Shape;

#pass WorldUI
Tags { "LightMode"="ZoruzOzuzeVA" }
Blend SrcAlpha OneMinusSrcAlpha
ZWrite Off
Cull Off
#vertex
in vec3 a_Position;
in vec2 a_TexCoord0;
out vec2 v_Uv;
void main() {
    v_Uv = a_TexCoord0;
    gl_Position = _MatrixVP * (OBJECT_TO_WORLD * vec4(a_Position, 1.0));
}
#fragment
in vec2 v_Uv;
out vec4 fragColor;
void main() {
    vec2 p = abs(v_Uv * 2.0 - 1.0);
    float d = _Shape > 0.5 ? max(p.x, p.y) : length(v_Uv * 2.0 - 1.0);
    float aa = max(fwidth(d), 1e-4);
    // Outer edge anti-aliased; inner edge soft from InnerSmoothFrom to InnerRadius. When the two
    // meet (or cross) the inner edge is as sharp as the outer one.
    float inner = max(InnerRadius, 0.0);
    float from = min(InnerSmoothFrom, inner - aa);
    float band = smoothstep(from, inner, d) * (1.0 - smoothstep(1.0 - aa, 1.0, d));
    // A faint wash inside the band keeps the marked area readable while the band is thin.
    float wash = 0.07 * (1.0 - smoothstep(1.0 - aa, 1.0, d));
    float alpha = Background.a * max(band, wash);
    if (alpha <= 0.004) discard;
    // The band is brighter at its outer rim, which reads as a raised edge.
    float rim = smoothstep(0.8, 1.0, d);
    fragColor = vec4(mix(Background.rgb, vec3(1.0), rim * 0.35 * band), alpha);
}
