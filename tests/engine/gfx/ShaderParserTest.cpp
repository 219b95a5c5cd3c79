#include "engine/gfx/ShaderParser.h"

#include <gtest/gtest.h>

#include "engine/gfx/Shader.h"

namespace Engine::Gfx {
namespace {

constexpr const char* TwoPasses = R"(// comment line
Shader "World/Snow"
Queue Transparent+5
#common
uniform vec4 _Color;
#pass Forward
Tags { "LightMode"="RivuzOriro" "Extra"="x y" }
Blend SrcAlpha OneMinusSrcAlpha
ZTest Always
ZWrite Off
Cull Front   // trailing comment
ColorMask RGB
#pragma multi_compile _ FOG_ON
#pragma multi_compile _DIRECTIONAL_PCF3 _DIRECTIONAL_PCF5
#vertex
void main() { gl_Position = vec4(0.0); }
#fragment
out vec4 c;
void main() { c = _Color; }
#pass ShadowCaster
Tags { "LightMode"="ShadowCaster" }
Blend [_SrcBlend] [_DstBlend]
ZWrite [_ZWrite]
#vertex
void main() { gl_Position = vec4(0.0); }
#fragment
void main() {}
)";

TEST(ShaderParser, ReadsPassesTagsStateAndKeywords) {
    ShaderParseResult r = ShaderParser::Parse(TwoPasses, "Snow.shader");
    ASSERT_TRUE(r.Ok()) << (r.Errors.empty() ? "" : r.Errors[0]);
    const ShaderSource& s = *r.Source;
    EXPECT_EQ(s.Name, "World/Snow");
    EXPECT_EQ(s.Queue, RenderQueue::Transparent + 5);
    EXPECT_NE(s.Common.find("uniform vec4 _Color;"), std::string::npos);
    ASSERT_EQ(s.Passes.size(), 2u);

    const ShaderPassSource& fwd = s.Passes[0];
    EXPECT_EQ(fwd.Name, "Forward");
    EXPECT_EQ(fwd.Tag("LightMode"), "RivuzOriro");
    EXPECT_EQ(fwd.Tag("Extra"), "x y");
    EXPECT_TRUE(fwd.State.BlendEnabled);
    EXPECT_EQ(fwd.State.SrcBlend, BlendFactor::SrcAlpha);
    EXPECT_EQ(fwd.State.DstBlend, BlendFactor::OneMinusSrcAlpha);
    EXPECT_EQ(fwd.State.ZTest, CompareFunction::Always);
    EXPECT_FALSE(fwd.State.ZWrite);
    EXPECT_EQ(fwd.State.Cull, CullMode::Front);
    EXPECT_EQ(fwd.State.ColorMask, ColorWriteR | ColorWriteG | ColorWriteB);
    ASSERT_EQ(fwd.KeywordSets.size(), 2u);
    EXPECT_EQ(fwd.KeywordSets[0], (std::vector<std::string>{"", "FOG_ON"}));
    EXPECT_EQ(fwd.KeywordSets[1], (std::vector<std::string>{"_DIRECTIONAL_PCF3", "_DIRECTIONAL_PCF5"}));
    // Line numbers point at the first code line after the section marker, for #line.
    EXPECT_EQ(fwd.VertexLine, 16);
    EXPECT_EQ(fwd.FragmentLine, 18);
    EXPECT_NE(fwd.FragmentSource.find("c = _Color;"), std::string::npos);
    EXPECT_EQ(fwd.VertexSource.find("c = _Color;"), std::string::npos);

    const ShaderPassSource& shadow = s.Passes[1];
    EXPECT_EQ(shadow.State.SrcBlendProp, Shader::PropertyToID("_SrcBlend"));
    EXPECT_EQ(shadow.State.DstBlendProp, Shader::PropertyToID("_DstBlend"));
    EXPECT_EQ(shadow.State.ZWriteProp, Shader::PropertyToID("_ZWrite"));
    // Defaults where nothing is said.
    EXPECT_EQ(shadow.State.ZTest, CompareFunction::LessEqual);
    EXPECT_EQ(shadow.State.Cull, CullMode::Back);
}

TEST(ShaderParser, DefaultsNameFromFileAndQueueGeometry) {
    ShaderParseResult r =
        ShaderParser::Parse("#pass P\n#vertex\nvoid main(){}\n#fragment\nvoid main(){}\n", "a.shader");
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.Source->Name, "a.shader");
    EXPECT_EQ(r.Source->Queue, RenderQueue::Geometry);
    EXPECT_FALSE(r.Source->Passes[0].State.BlendEnabled);
    EXPECT_TRUE(r.Source->Passes[0].State.ZWrite);
}

TEST(ShaderParser, ReportsBadFilesWithFileAndLine) {
    const std::string pass = "#pass P\n#vertex\nvoid main(){}\n#fragment\nvoid main(){}\n";
    struct Case {
        const char* What;
        std::string Text;
        const char* Expected;  // fragment of the first error
    };
    const Case cases[] = {
        {"no pass", "Shader \"X\"\n", "f.shader:1: no #pass"},
        {"code before pass", "float x;\n" + pass, "f.shader:1: unexpected 'float x;'"},
        {"missing fragment", "#pass P\n#vertex\nvoid main(){}\n", "f.shader:1: pass 'P' has no #fragment"},
        {"missing vertex", "#pass P\n#fragment\nvoid main(){}\n", "pass 'P' has no #vertex"},
        {"unnamed pass", "#pass\n#vertex\n#fragment\n", "f.shader:1: #pass needs a name"},
        {"duplicate pass", pass + pass, "f.shader:6: duplicate pass 'P'"},
        {"unknown directive", "#pass P\nZFight On\n#vertex\n#fragment\n",
         "f.shader:2: unknown pass directive 'ZFight'"},
        {"bad blend factor", "#pass P\nBlend One Sometimes\n#vertex\n#fragment\n",
         "unknown blend factor 'Sometimes'"},
        {"blend arity", "#pass P\nBlend One\n#vertex\n#fragment\n", "Blend expects Off or two factors"},
        {"bad ztest", "#pass P\nZTest Maybe\n#vertex\n#fragment\n", "unknown ZTest 'Maybe'"},
        {"bad zwrite", "#pass P\nZWrite Yes\n#vertex\n#fragment\n", "ZWrite expects On or Off, got 'Yes'"},
        {"bad cull", "#pass P\nCull Sideways\n#vertex\n#fragment\n", "unknown Cull 'Sideways'"},
        {"bad color mask", "#pass P\nColorMask RGBX\n#vertex\n#fragment\n", "bad ColorMask 'RGBX'"},
        {"malformed tags", "#pass P\nTags { LightMode=Forward }\n#vertex\n#fragment\n", "malformed Tags"},
        {"bad queue", "Queue Sometime\n" + pass, "f.shader:1: bad queue 'Sometime'"},
        {"queue out of range", "Queue 9000\n" + pass, "bad queue '9000'"},
        {"empty keyword set", "#pass P\n#pragma multi_compile\n#vertex\n#fragment\n",
         "needs at least one keyword"},
        {"repeated keyword", "#pass P\n#pragma multi_compile A A\n#vertex\n#fragment\n",
         "keyword 'A' listed twice"},
        {"keywords outside pass", "#pragma multi_compile A\n" + pass, "outside a #pass"},
        {"vertex after fragment", "#pass P\n#fragment\n#vertex\n", "#vertex must come before #fragment"},
        {"common after pass", pass + "#common\n", "#common must come before the first #pass"},
        {"stage outside pass", "#vertex\n" + pass, "#vertex outside a #pass"},
    };
    for (const Case& c : cases) {
        ShaderParseResult r = ShaderParser::Parse(c.Text, "f.shader");
        EXPECT_FALSE(r.Ok()) << c.What;
        ASSERT_FALSE(r.Errors.empty()) << c.What;
        EXPECT_NE(r.Errors[0].find(c.Expected), std::string::npos) << c.What << ": got " << r.Errors[0];
    }
}

TEST(ShaderParser, KeepsEveryError) {
    ShaderParseResult r =
        ShaderParser::Parse("#pass P\nZTest Maybe\nCull Sideways\n#vertex\n#fragment\n", "f.shader");
    ASSERT_EQ(r.Errors.size(), 2u);
    EXPECT_NE(r.Errors[1].find("f.shader:3:"), std::string::npos);
}

TEST(ShaderVariants, PickFirstEnabledKeywordPerSetAndBuildStageSource) {
    ShaderHandle h = Shader::FromSource(TwoPasses, "Snow.shader");
    ASSERT_TRUE(h);
    const Shader& s = *Shader::Get(h);
    KeywordSet none, fog, pcf5;
    fog.Enable(Shader::KeywordToID("FOG_ON"));
    pcf5.Enable(Shader::KeywordToID("_DIRECTIONAL_PCF5"));

    // No keyword: "_" in the first set, and the first keyword of a set without "_".
    EXPECT_EQ(s.VariantKeywords(0, s.VariantKey(0, none, none)),
              (std::vector<std::string>{"_DIRECTIONAL_PCF3"}));
    // Material and global keywords both count; each combination is its own variant.
    const uint32_t both = s.VariantKey(0, fog, pcf5);
    EXPECT_EQ(s.VariantKeywords(0, both), (std::vector<std::string>{"FOG_ON", "_DIRECTIONAL_PCF5"}));
    EXPECT_NE(both, s.VariantKey(0, fog, none));
    EXPECT_EQ(s.VariantKey(0, fog, pcf5), s.VariantKey(0, pcf5, fog));

    const std::string src = s.StageSource(0, both, false, false);
    EXPECT_EQ(src.rfind("#version 300 es\n", 0), 0u);
    EXPECT_NE(src.find("#define FOG_ON 1"), std::string::npos);
    EXPECT_NE(src.find("#define FRAGMENT 1"), std::string::npos);
    EXPECT_NE(src.find("#line 18\n"), std::string::npos);
    EXPECT_NE(
        s.VariantLabel(0, both, true).find("pass 'Forward' variant [FOG_ON _DIRECTIONAL_PCF5 INSTANCING_ON]"),
        std::string::npos);
    EXPECT_EQ(s.FindPassByLightMode("ShadowCaster"), 1);
    EXPECT_EQ(s.FindPassByLightMode("Nope"), -1);
    Shader::Destroy(h);
    EXPECT_EQ(Shader::Get(h), nullptr);
}

TEST(ShaderProperties, IdsAreStableAndNamed) {
    const int a = Shader::PropertyToID("_GfxTestProperty");
    EXPECT_EQ(Shader::PropertyToID("_GfxTestProperty"), a);
    EXPECT_NE(Shader::PropertyToID("_GfxTestProperty2"), a);
    EXPECT_EQ(Shader::IDToName(a), "_GfxTestProperty");
    EXPECT_EQ(Shader::IDToName(-5), "");
}

}  // namespace
}  // namespace Engine::Gfx
