/*
 * Feeds shader text to ShaderParser and checks the resulting passes, render state, keyword sets
 * and error messages, then follows that result into Shader, which picks variants and builds the
 * source of each stage. Includes are resolved through a Read callback, which most of these tests
 * back with a map in memory; one test uses real files and a symbolic link on disk. Files are
 * numbered in the order they are first met, and those numbers link the #line directives in the
 * generated source to the names put back into driver logs. Error texts are compared closely, so a
 * change of wording in the parser shows up here.
 */
#include "engine/gfx/ShaderParser.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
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
    // The message expression guards against an empty error list, as it would otherwise index into
    // nothing.
    ASSERT_TRUE(r.Ok()) << (r.Errors.empty() ? "" : r.Errors[0]);
    const ShaderSource& s = *r.Source;
    EXPECT_EQ(s.Name, "World/Snow");
    // An offset in the Queue line is added to the named queue, which gives places between the
    // named ones.
    EXPECT_EQ(s.Queue, RenderQueue::Transparent + 5);
    EXPECT_NE(s.Common.find("uniform vec4 _Color;"), std::string::npos);
    ASSERT_EQ(s.Passes.size(), 2u);

    const ShaderPassSource& fwd = s.Passes[0];
    EXPECT_EQ(fwd.Name, "Forward");
    EXPECT_EQ(fwd.Tag("LightMode"), "RivuzOriro");
    // Quotes delimit a tag value, so the space inside belongs to it and does not start another
    // tag.
    EXPECT_EQ(fwd.Tag("Extra"), "x y");
    EXPECT_TRUE(fwd.State.BlendEnabled);
    EXPECT_EQ(fwd.State.SrcBlend, BlendFactor::SrcAlpha);
    EXPECT_EQ(fwd.State.DstBlend, BlendFactor::OneMinusSrcAlpha);
    EXPECT_EQ(fwd.State.ZTest, CompareFunction::Always);
    EXPECT_FALSE(fwd.State.ZWrite);
    EXPECT_EQ(fwd.State.Cull, CullMode::Front);
    // RGB names the channels that are written; alpha is left out and stays masked.
    EXPECT_EQ(fwd.State.ColorMask, ColorWriteR | ColorWriteG | ColorWriteB);
    ASSERT_EQ(fwd.KeywordSets.size(), 2u);
    // The lone underscore is stored as an empty string, meaning that no keyword is defined for
    // that choice.
    EXPECT_EQ(fwd.KeywordSets[0], (std::vector<std::string>{"", "FOG_ON"}));
    EXPECT_EQ(fwd.KeywordSets[1], (std::vector<std::string>{"_DIRECTIONAL_PCF3", "_DIRECTIONAL_PCF5"}));
    // Line numbers point at the first code line after the section marker, for #line.
    EXPECT_EQ(fwd.VertexLine, 16);
    EXPECT_EQ(fwd.FragmentLine, 18);
    EXPECT_NE(fwd.FragmentSource.find("c = _Color;"), std::string::npos);
    // Text found in the fragment section must not turn up in the vertex section, so this checks
    // that the split falls at the marker.
    EXPECT_EQ(fwd.VertexSource.find("c = _Color;"), std::string::npos);

    const ShaderPassSource& shadow = s.Passes[1];
    // A name in brackets is kept as a property id, not as a fixed value, so the actual factor can
    // be looked up for each draw.
    EXPECT_EQ(shadow.State.SrcBlendProp, Shader::PropertyToID("_SrcBlend"));
    EXPECT_EQ(shadow.State.DstBlendProp, Shader::PropertyToID("_DstBlend"));
    EXPECT_EQ(shadow.State.ZWriteProp, Shader::PropertyToID("_ZWrite"));
    // Defaults where nothing is said.
    EXPECT_EQ(shadow.State.ZTest, CompareFunction::LessEqual);
    EXPECT_EQ(shadow.State.Cull, CullMode::Back);
}

// The smallest shader that parses: one pass and both stage markers. Everything else must come from
// defaults, with the name taken from the path given to Parse.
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
    // Problems that concern a whole pass, such as a missing stage, are reported at the line of its
    // #pass marker; a bad directive is reported at its own line. Where an entry gives no file and
    // line, only the wording is checked.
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
        // Stops before the first error is indexed, since a refused text without a message would
        // make that access invalid.
        ASSERT_FALSE(r.Errors.empty()) << c.What;
        // Only the first error is compared, because one fault in a text may lead to more errors
        // after it.
        EXPECT_NE(r.Errors[0].find(c.Expected), std::string::npos) << c.What << ": got " << r.Errors[0];
    }
}

TEST(ShaderParser, KeepsEveryError) {
    ShaderParseResult r =
        ShaderParser::Parse("#pass P\nZTest Maybe\nCull Sideways\n#vertex\n#fragment\n", "f.shader");
    ASSERT_EQ(r.Errors.size(), 2u);
    EXPECT_NE(r.Errors[1].find("f.shader:3:"), std::string::npos);
}

// The Forward pass has two keyword sets of two choices each, so there are four variants. A key
// stands for one choice per set and can be turned back into the keyword names.
TEST(ShaderVariants, PickFirstEnabledKeywordPerSetAndBuildStageSource) {
    ShaderHandle h = Shader::FromSource(TwoPasses, "Snow.shader");
    ASSERT_TRUE(h);
    const Shader& s = *Shader::Get(h);
    // The first set stays empty and stands for no keyword enabled on that side.
    KeywordSet none, fog, pcf5;
    fog.Enable(Shader::KeywordToID("FOG_ON"));
    pcf5.Enable(Shader::KeywordToID("_DIRECTIONAL_PCF5"));

    // No keyword: "_" in the first set, and the first keyword of a set without "_".
    EXPECT_EQ(s.VariantKeywords(0, s.VariantKey(0, none, none)),
              (std::vector<std::string>{"_DIRECTIONAL_PCF3"}));
    // Material and global keywords both count; each combination is its own variant.
    const uint32_t both = s.VariantKey(0, fog, pcf5);
    // One keyword comes from each of the two arguments, and the names are listed in the order of
    // the sets.
    EXPECT_EQ(s.VariantKeywords(0, both), (std::vector<std::string>{"FOG_ON", "_DIRECTIONAL_PCF5"}));
    EXPECT_NE(both, s.VariantKey(0, fog, none));
    // Swapping the two arguments gives the same key, so it makes no difference which side enables
    // a keyword.
    EXPECT_EQ(s.VariantKey(0, fog, pcf5), s.VariantKey(0, pcf5, fog));

    const std::string src = s.StageSource(0, both, false, false);
    // Searching backwards from position 0 can match only at the very start. GLSL requires the
    // version directive to come before everything else but comments and white space.
    EXPECT_EQ(src.rfind("#version 300 es\n", 0), 0u);
    EXPECT_NE(src.find("#define FOG_ON 1"), std::string::npos);
    EXPECT_NE(src.find("#define FRAGMENT 1"), std::string::npos);
    // 18 is the line where the fragment code starts, and 0 is the number of the shader file
    // itself, so driver messages refer to the file as it was written.
    EXPECT_NE(src.find("#line 18 0\n"), std::string::npos);
    EXPECT_NE(
        s.VariantLabel(0, both, true).find("pass 'Forward' variant [FOG_ON _DIRECTIONAL_PCF5 INSTANCING_ON]"),
        std::string::npos);
    EXPECT_EQ(s.FindPassByLightMode("ShadowCaster"), 1);
    // An unknown tag gives -1 and not 0, which would be a valid pass index.
    EXPECT_EQ(s.FindPassByLightMode("Nope"), -1);
    Shader::Destroy(h);
    // The handle outlives the shader and then reads as null.
    EXPECT_EQ(Shader::Get(h), nullptr);
}

// A shader folder in memory: path -> text.
ShaderIncludes Folder(std::map<std::string, std::string> files, std::vector<std::string>* reads = nullptr) {
    ShaderIncludes inc;
    // The callback owns its copy of the map, so the returned object can outlive the arguments. The
    // reads vector is only pointed to and must live as long as the callback is used.
    inc.Read = [files = std::move(files), reads](const std::string& path,
                                                 std::string& error) -> std::optional<std::string> {
        // Recorded before the lookup, so requests for files that do not exist are counted too.
        if (reads) reads->push_back(path);
        auto it = files.find(path);
        if (it == files.end()) {
            // The parser appends this text to its own message, so the expected errors below
            // contain it word for word.
            error = "file not found (" + path + ")";
            return std::nullopt;
        }
        return it->second;
    };
    return inc;
}

// Each search starts one character after the previous hit, so overlapping matches are counted:
// "aa" occurs twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The same helper files are reached by several routes: from the common section, from both stages
// and from one another. Paths are relative to the file that contains the include, so
// "Shadows.glsl" inside include/Lighting.glsl means include/Shadows.glsl.
TEST(ShaderIncludes, ResolveAgainstTheIncludingFileOncePerStage) {
    std::vector<std::string> reads;
    const ShaderIncludes inc = Folder(
        {
            {"include/Lighting.glsl", "#include \"Shadows.glsl\"\nvec3 Sun() { return vec3(Shadow()); }\n"},
            {"include/Shadows.glsl", "float Shadow() { return 1.0; }\n"},
            {"world/Local.glsl",
             "// beside the shader\n#include \"../include/Shadows.glsl\"\nfloat Local;\n"},
        },
        &reads);
    const char* text =
        "#common\n"
        "#include \"../include/Lighting.glsl\"   // the sun\n"
        "#pass P\n"
        "#vertex\n"
        "#include \"Local.glsl\"\n"
        "void main() {}\n"
        "#fragment\n"
        "#include \"../include/Lighting.glsl\"\n"
        "#include \"Local.glsl\"\n"
        "void main() {}\n";
    const ShaderParseResult r = ShaderParser::Parse(text, "world/A.shader", inc);
    ASSERT_TRUE(r.Ok()) << r.Errors[0];
    const ShaderSource& s = *r.Source;
    // Nested includes land in order, each once per stage: the common section's files are not
    // repeated by the stages, Shadows.glsl is not repeated by Local.glsl.
    EXPECT_LT(s.Common.find("float Shadow()"), s.Common.find("vec3 Sun()"));
    // The common section already brings Shadow() in, so a second definition in a stage would be a
    // duplicate when the two are joined.
    EXPECT_EQ(s.Passes[0].VertexSource.find("float Shadow()"), std::string::npos);
    EXPECT_EQ(Count(s.Passes[0].FragmentSource, "float Shadow()"), 0u);
    // Local.glsl is included by both stages. Each stage is compiled as its own source, so the
    // fragment stage needs its own copy although the vertex stage already has one.
    EXPECT_EQ(Count(s.Passes[0].FragmentSource, "float Local;"), 1u);
    EXPECT_EQ(Count(s.Passes[0].FragmentSource, "vec3 Sun()"), 0u);
    // The position in this list is the file number used in #line: 0 for the shader, 1 for
    // Lighting.glsl, 2 for Shadows.glsl, 3 for Local.glsl.
    EXPECT_EQ(s.Files, (std::vector<std::string>{"world/A.shader", "include/Lighting.glsl",
                                                 "include/Shadows.glsl", "world/Local.glsl"}));
    // Each file is read once per parse however often it is included.
    std::sort(reads.begin(), reads.end());
    // Sorting brings equal paths next to each other, so finding no equal neighbours means that no
    // file was read twice.
    EXPECT_EQ(std::adjacent_find(reads.begin(), reads.end()), reads.end());

    // The #line directives around an include: into the file at its line 1, back to the line after.
    EXPECT_NE(s.Common.find("#line 1 1\n#line 1 2\nfloat Shadow() { return 1.0; }\n#line 2 1\nvec3 Sun()"),
              std::string::npos)
        << s.Common;
    EXPECT_NE(s.Common.find("#line 3 0\n"), std::string::npos);
}

// Goes through the ways an include can be refused. The message names the file that holds the
// offending line, which for nested includes is not the shader that was parsed.
TEST(ShaderIncludes, RefusedIncludesGiveOneLineNamingFileAndLine) {
    std::map<std::string, std::string> files = {
        {"include/A.glsl", "float a;\n#include \"B.glsl\"\n"},
        {"include/B.glsl", "#include \"A.glsl\"\n"},
        {"include/Self.glsl", "\n#include \"Self.glsl\"\n"},
        {"include/Missing.glsl", "float m;\n\n#include \"Nope.glsl\"\n"},
        {"include/Pass.glsl", "#pass Q\n"},
    };
    // A chain deeper than any shader needs: Deep0 includes Deep1 includes ... Deep30.
    for (int i = 0; i < 30; ++i)
        files["include/Deep" + std::to_string(i) + ".glsl"] =
            "#include \"Deep" + std::to_string(i + 1) + ".glsl\"\n";
    // Ends the chain in a valid file, so the depth limit is the only reason for it to fail. Deep0
    // is the first included file and Deep15 the sixteenth, so the error falls on the include
    // inside Deep15.
    files["include/Deep30.glsl"] = "float deep;\n";
    const ShaderIncludes inc = Folder(files);
    auto shader = [](const std::string& line) { return "#pass P\n#vertex\n" + line + "\n#fragment\n"; };
    struct Case {
        const char* What;
        std::string Text;
        const char* Expected;  // the first error, whole
    };
    // Paths are judged as they are written: one that climbs out of the folder is refused even when
    // its remaining part would lead back in. A cycle is reported with the whole chain from the
    // shader to the repeated file, and including the shader itself counts as one.
    const Case cases[] = {
        {"missing file", shader("#include \"../include/Gone.glsl\""),
         "world/S.shader:3: cannot include \"include/Gone.glsl\": file not found (include/Gone.glsl)"},
        {"missing file of an include", shader("#include \"../include/Missing.glsl\""),
         "include/Missing.glsl:3: cannot include \"include/Nope.glsl\": file not found (include/Nope.glsl)"},
        {"cycle", shader("#include \"../include/A.glsl\""),
         "include/B.glsl:1: include cycle: world/S.shader -> include/A.glsl -> include/B.glsl -> "
         "include/A.glsl"},
        {"self include", shader("#include \"../include/Self.glsl\""),
         "include/Self.glsl:2: include cycle: world/S.shader -> include/Self.glsl -> include/Self.glsl"},
        {"the shader itself", shader("#include \"S.shader\""),
         "world/S.shader:3: include cycle: world/S.shader -> world/S.shader"},
        {"too deep", shader("#include \"../include/Deep0.glsl\""),
         "include/Deep15.glsl:1: includes nested deeper than 16 files"},
        {"out of the folder", shader("#include \"../../secret.glsl\""),
         "world/S.shader:3: cannot include \"../../secret.glsl\": the path leads outside the shader folder"},
        {"out and back in", shader("#include \"../../shaders/include/A.glsl\""),
         "the path leads outside the shader folder"},
        {"absolute", shader("#include \"/etc/passwd\""),
         "world/S.shader:3: cannot include \"/etc/passwd\": absolute paths are not allowed"},
        {"not quoted", shader("#include <Lighting.glsl>"),
         "world/S.shader:3: #include expects a quoted path"},
        {"empty path", shader("#include \"\""), "#include expects a quoted path"},
        {"text after the path", shader("#include \"a.glsl\" b"), "#include expects a quoted path"},
        {"in the header", "#include \"../include/A.glsl\"\n" + shader(""),
         "world/S.shader:1: #include belongs in code (after #common, #vertex or #fragment)"},
        {"in a pass header", "#pass P\n#include \"../include/A.glsl\"\n#vertex\n#fragment\n",
         "world/S.shader:2: #include belongs in code"},
        {"section marker in an include", shader("#include \"../include/Pass.glsl\""),
         "include/Pass.glsl:1: #pass belongs in the .shader file, not in an include"},
    };
    for (const Case& c : cases) {
        const ShaderParseResult r = ShaderParser::Parse(c.Text, "world/S.shader", inc);
        EXPECT_FALSE(r.Ok()) << c.What;
        ASSERT_FALSE(r.Errors.empty()) << c.What;
        EXPECT_NE(r.Errors[0].find(c.Expected), std::string::npos) << c.What << ": got " << r.Errors[0];
        // A message has to stay on one line even when it carries a whole include chain.
        EXPECT_EQ(r.Errors[0].find('\n'), std::string::npos) << c.What;
    }
    // Without a folder to read from (a shader made from text), an include is an error, not skipped.
    const ShaderParseResult loose = ShaderParser::Parse(shader("#include \"a.glsl\""), "Loose.shader");
    ASSERT_FALSE(loose.Ok());
    // Compares the whole message, so it also shows that the path appears as written when there is
    // no folder to resolve it against.
    EXPECT_EQ(loose.Errors[0],
              "Loose.shader:3: cannot include \"a.glsl\": this shader has no folder to include from");
}

// Drivers report a place by file number and line. The number is an index into the list of files
// and is replaced by the name; the rest of the text must come through unchanged.
TEST(ShaderIncludes, DriverLocationsNameTheFiles) {
    const std::vector<std::string> files = {"world/Lit.shader", "include/Lighting.glsl"};
    // Covers both the form with the column in brackets and the form with a severity in front, also
    // mixed in one log. Two entries must stay as they are: number 5 has no entry in a list of two
    // files, and the 2 in the summary line is a count and not a location.
    const struct {
        const char* Log;
        const char* Expected;
    } cases[] = {
        {"0:12(5): error: `x' undeclared", "world/Lit.shader:12(5): error: `x' undeclared"},   // Mesa
        {"1:40(3): error: syntax error", "include/Lighting.glsl:40(3): error: syntax error"},  // Mesa
        {"ERROR: 1:7: 'x' : undeclared identifier",
         "ERROR: include/Lighting.glsl:7: 'x' : undeclared identifier"},
        {"WARNING: 0:3: 'y' : unused", "WARNING: world/Lit.shader:3: 'y' : unused"},
        {"ERROR: 5:2: 'z' : no such file number", "ERROR: 5:2: 'z' : no such file number"},
        {"ERROR: 2 compilation errors.  No code generated.",
         "ERROR: 2 compilation errors.  No code generated."},
        {"0:1(1): a\nERROR: 1:2: b\n", "world/Lit.shader:1(1): a\nERROR: include/Lighting.glsl:2: b\n"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameSourcesInLog(c.Log, files), c.Expected) << c.Log;
}

// Shaders loaded from a folder on disk read their includes from it and from nowhere else.
TEST(ShaderIncludes, LoadReadsIncludesInsideTheShaderFolderOnly) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(PELLOW_TEST_OUTPUT_DIR) / "gfx" / "shader-includes";
    // Clears what an earlier run left behind; without this, creating the symbolic link would throw
    // because it already exists.
    fs::remove_all(dir);
    fs::create_directories(dir / "shaders" / "world");
    fs::create_directories(dir / "shaders" / "include");
    auto write = [](const fs::path& p, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before any shader is loaded. Binary mode keeps the line ends as given.
        std::ofstream(p, std::ios::binary) << text;
    };
    write(dir / "outside.glsl", "float outside;\n");
    write(dir / "shaders" / "include" / "Common.glsl", "float insideCommon;\n");
    // The target of a relative link is resolved from the folder that holds the link, so two steps
    // up from shaders/include leads to outside.glsl beside the shaders folder.
    fs::create_symlink("../../outside.glsl", dir / "shaders" / "include" / "Link.glsl");
    const std::string pass = "#pass P\n#vertex\nvoid main() {}\n#fragment\nvoid main() {}\n";
    write(dir / "shaders" / "world" / "Good.shader", "#common\n#include \"../include/Common.glsl\"\n" + pass);
    write(dir / "shaders" / "world" / "Link.shader", "#common\n#include \"../include/Link.glsl\"\n" + pass);

    const fs::path root = dir / "shaders";
    const ShaderHandle good = Shader::Load(root, "world/Good.shader");
    ASSERT_TRUE(good);
    EXPECT_NE(Shader::Get(good)->Source().Common.find("float insideCommon;"), std::string::npos);
    // Entry 0 is the shader itself, so the first include is at 1. For files on disk the entry is
    // the path joined to the root.
    EXPECT_EQ(Shader::Get(good)->Source().Files.at(1), (root / "include/Common.glsl").string());

    // Created after the good shader has loaded, so the single line expected below can only come
    // from the refused one.
    LogCapture log;
    // By name the link lies inside the folder; only following it shows that the file is elsewhere,
    // so checking the written path would not be enough.
    EXPECT_FALSE(Shader::Load(root, "world/Link.shader"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(
        log.Lines()[0].find("world/Link.shader:2: cannot include \"include/Link.glsl\": leads outside the "
                            "shader folder"),
        std::string::npos)
        << log.Lines()[0];
    // The refused load gave no valid handle, so there is just this one shader to release.
    Shader::Destroy(good);
}

// Code may look an id up once and keep it, which works only if the same name gives the same id
// again and different names do not share one.
TEST(ShaderProperties, IdsAreStableAndNamed) {
    const int a = Shader::PropertyToID("_GfxTestProperty");
    EXPECT_EQ(Shader::PropertyToID("_GfxTestProperty"), a);
    EXPECT_NE(Shader::PropertyToID("_GfxTestProperty2"), a);
    EXPECT_EQ(Shader::IDToName(a), "_GfxTestProperty");
    EXPECT_EQ(Shader::IDToName(-5), "");
}

}  // namespace
}  // namespace Engine::Gfx
