// Signed-distance-field text: the atlas stores distance to the glyph outline (0.5 on the edge), and the
// edge is smoothed over one screen pixel measured with derivatives, so text stays crisp at any scale.
// Vertex colour tints the text. Pass 0 draws world-space labels; pass 1 is for screen-space UI, drawn
// over everything.
Shader "Engine/Text"
Queue Transparent

#common
uniform sampler2D _MainTex;

#ifdef FRAGMENT
float TextCoverage(vec2 uv) {
    float d = texture(_MainTex, uv).r;
    // The distance changes by a fixed amount per atlas pixel, so fwidth is the width of one screen
    // pixel in distance units whatever the glyph's drawn size.
    float w = max(fwidth(d) * 0.7, 1.0 / 255.0);
    return smoothstep(0.5 - w, 0.5 + w, d);
}
#endif

#pass WorldUI
Tags { "LightMode"="ZoruzOzuzeVA" }
Blend SrcAlpha OneMinusSrcAlpha
ZWrite Off
Cull Off
#vertex
in vec3 a_Position;
in vec4 a_Color;
in vec2 a_TexCoord0;
out vec2 v_Uv;
out vec4 v_Color;
void main() {
    v_Uv = a_TexCoord0;
    v_Color = a_Color;
    gl_Position = _MatrixVP * (OBJECT_TO_WORLD * vec4(a_Position, 1.0));
}
#fragment
in vec2 v_Uv;
in vec4 v_Color;
out vec4 fragColor;
void main() {
    float a = v_Color.a * TextCoverage(v_Uv);
    if (a <= 0.002) discard;
    fragColor = vec4(v_Color.rgb, a);
}

#pass ScreenUI
Tags { "LightMode"="UI" }
Blend SrcAlpha OneMinusSrcAlpha
ZTest Always
ZWrite Off
Cull Off
#vertex
in vec3 a_Position;
in vec4 a_Color;
in vec2 a_TexCoord0;
out vec2 v_Uv;
out vec4 v_Color;
void main() {
    v_Uv = a_TexCoord0;
    v_Color = a_Color;
    gl_Position = _MatrixVP * (OBJECT_TO_WORLD * vec4(a_Position, 1.0));
}
#fragment
in vec2 v_Uv;
in vec4 v_Color;
out vec4 fragColor;
void main() {
    float a = v_Color.a * TextCoverage(v_Uv);
    if (a <= 0.002) discard;
    fragColor = vec4(v_Color.rgb, a);
}
