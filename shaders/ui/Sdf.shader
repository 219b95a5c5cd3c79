// Screen-space UI shapes drawn from signed distances instead of sprites, so edges stay smooth at any
// size. The rectangle's size in pixels comes from the screen-space derivatives of uv0 (which runs
// 0..1 across an image without a sprite), so neither rotation nor scale needs extra data.
//   (default)    rounded rectangle; "Radius" (vec4) holds the normalised corner radii in the order
//                top-left, top-right, bottom-right, bottom-left: v + 0.5 is the radius as a fraction
//                of the shorter side (-0.5 = square corner, 0 = half the shorter side).
//   SDF_CIRCLE   the same with one radius for all corners, "Radius" (float); a square at 0 is a circle.
//   SDF_PILL     uv1 = (f, straight half-length, horizontal flag, smoothness): a capsule whose long
//                axis is f times the short one.
//   SDF_TEXTURE  uv1 = (threshold, smoothness, 0, 0): the texture's alpha is a distance field cut at
//                the threshold.
// Smoothness values are fractions of the screen's shorter side; edges are never sharper than a pixel.
Shader "UI/Sdf"
Queue Overlay

#pass UI
Tags { "LightMode"="UI" }
Blend SrcAlpha OneMinusSrcAlpha
ZTest Always
ZWrite Off
Cull Off
#pragma multi_compile _ SDF_CIRCLE SDF_PILL SDF_TEXTURE
#vertex
in vec3 a_Position;
in vec4 a_Color;
in vec2 a_TexCoord0;
in vec4 a_TexCoord1;
out vec2 v_Uv;
out vec4 v_Uv1;
out vec4 v_Color;
void main() {
    v_Uv = a_TexCoord0;
    v_Uv1 = a_TexCoord1;
    v_Color = a_Color;
    gl_Position = _MatrixVP * (OBJECT_TO_WORLD * vec4(a_Position, 1.0));
}
#fragment
uniform sampler2D _MainTex;
#ifdef SDF_CIRCLE
uniform float Radius;
#else
uniform vec4 Radius;
#endif
in vec2 v_Uv;
in vec4 v_Uv1;
in vec4 v_Color;
out vec4 fragColor;

// Screen pixels per unit of uv along each of the rectangle's own axes.
vec2 RectPixels(vec2 uv) {
    vec2 dx = dFdx(uv), dy = dFdy(uv);
    vec2 perPixel = vec2(length(vec2(dx.x, dy.x)), length(vec2(dx.y, dy.y)));
    return 1.0 / max(perPixel, vec2(1e-6));
}

float ShorterScreenSide() {
    return min(_ScreenParams.x, _ScreenParams.y);
}

// Coverage of a point `d` pixels outside the edge, over an edge `width` pixels wide.
float Coverage(float d, float width) {
    return clamp(0.5 - d / max(width, 1.0), 0.0, 1.0);
}

float RoundedBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
    vec4 tex = texture(_MainTex, v_Uv);
#if defined(SDF_TEXTURE)
    float d = tex.a;
    float w = max(fwidth(d), 1e-5) * max(v_Uv1.y * ShorterScreenSide(), 1.0);
    float alpha = smoothstep(v_Uv1.x - 0.5 * w, v_Uv1.x + 0.5 * w, d);
    fragColor = vec4(v_Color.rgb, v_Color.a * alpha);
#else
#if defined(SDF_PILL)
    float f = max(v_Uv1.x, 1.0);
    bool horizontal = v_Uv1.z > 0.5;
    vec2 size = RectPixels(v_Uv);
    vec2 along = horizontal ? v_Uv : v_Uv.yx;
    float shortPixels = horizontal ? size.y : size.x;
    vec2 p = vec2((along.x - 0.5) * f, along.y - 0.5);
    float d = (length(vec2(max(abs(p.x) - v_Uv1.y, 0.0), p.y)) - 0.5) * shortPixels;
    float alpha = Coverage(d, v_Uv1.w * ShorterScreenSide());
#else
    vec2 size = RectPixels(v_Uv);
    vec2 p = (v_Uv - 0.5) * size;
    float m = min(size.x, size.y);
#if defined(SDF_CIRCLE)
    float r = Radius;
#else
    float r = p.y > 0.0 ? (p.x < 0.0 ? Radius.x : Radius.y) : (p.x > 0.0 ? Radius.z : Radius.w);
#endif
    r = clamp((r + 0.5) * m, 0.0, 0.5 * m);
    float alpha = Coverage(RoundedBox(p, 0.5 * size, r), 1.0);
#endif
    fragColor = vec4(tex.rgb * v_Color.rgb, tex.a * v_Color.a * alpha);
#endif
}
