// Every shader file of the tree, every pass and every keyword variant, instanced and not, compiled by
// the reference GLSL ES compiler (glslangValidator), so a shader error is caught here and not on a
// player's phone. Stages are assembled by the engine itself (Shader::StageSource) with their includes
// read from the shader folder, exactly as a device receives them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderParser.h"

namespace Tessel::Rendering {
namespace {

namespace fs = std::filesystem;
using namespace Engine::Gfx;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool HaveValidator() {
    return std::system("glslangValidator --version > /dev/null 2>&1") == 0;
}

// Runs the validator on one stage; empty on success, else the validator's report.
std::string Validate(const fs::path& dir, const std::string& source, bool vertex) {
    const fs::path file = dir / (vertex ? "stage.vert" : "stage.frag");
    const fs::path log = dir / "stage.log";
    std::ofstream(file, std::ios::binary) << source;
    const std::string command = "glslangValidator \"" + file.string() + "\" > \"" + log.string() + "\" 2>&1";
    return std::system(command.c_str()) == 0 ? std::string() : ReadFile(log);
}

TEST(WorldShadersTest, EveryPassOfEveryShaderCompilesForGlslEs300) {
    if (!HaveValidator()) GTEST_SKIP() << "glslangValidator is not installed (Debian: glslang-tools)";
    const fs::path root = fs::path(PELLOW_SOURCE_DIR) / "shaders";
    const fs::path scratch = fs::path(PELLOW_TEST_OUTPUT_DIR) / "rendering" / "shader-check";
    fs::create_directories(scratch);
    int files = 0, stages = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".shader") continue;
        const std::string name = fs::relative(entry.path(), root).string();
        ShaderParseResult parsed = ShaderParser::Parse(
            ReadFile(entry.path()), fs::path(name).generic_string(), Shader::FolderIncludes(root));
        ASSERT_TRUE(parsed.Ok()) << name << ": " << (parsed.Errors.empty() ? "" : parsed.Errors[0]);
        ++files;
        const Shader shader(std::move(*parsed.Source));
        for (int pass = 0; pass < shader.PassCount(); ++pass) {
            uint32_t variants = 1;
            for (const auto& set : shader.Pass(pass).KeywordSets)
                variants *= static_cast<uint32_t>(set.size());
            for (uint32_t key = 0; key < variants; ++key)
                for (const bool instanced : {false, true})
                    for (const bool vertex : {true, false}) {
                        const std::string report =
                            Validate(scratch, shader.StageSource(pass, key, vertex, instanced), vertex);
                        ++stages;
                        EXPECT_EQ(shader.LogWithFileNames(report), "")
                            << shader.VariantLabel(pass, key, instanced)
                            << (vertex ? " vertex" : " fragment");
                    }
        }
    }
    EXPECT_GE(files, 6);
    std::cerr << files << " shader files, " << stages << " stages checked\n";
}

// The reference compiler's messages about a fault name the file and line it is on, inside an
// included file and after it (the compiler stops at its first error: one variant faults in each).
TEST(WorldShadersTest, TheValidatorsLocationsNameTheIncludedFile) {
    if (!HaveValidator()) GTEST_SKIP() << "glslangValidator is not installed (Debian: glslang-tools)";
    const fs::path scratch = fs::path(PELLOW_TEST_OUTPUT_DIR) / "rendering" / "shader-check-include";
    fs::create_directories(scratch);
    ShaderIncludes includes;
    includes.Read = [](const std::string& path, std::string& error) -> std::optional<std::string> {
        if (path == "include/Broken.glsl")
            return "#ifndef AFTER\nfloat Broken() {\n    return notDeclaredHere;\n}\n#endif\n";
        error = "file not found";
        return std::nullopt;
    };
    ShaderParseResult parsed = ShaderParser::Parse(
        "#pass P\n#pragma multi_compile _ AFTER\n#vertex\nvoid main() { gl_Position = vec4(0.0); "
        "}\n#fragment\n"
        "out vec4 c;\n#include \"../include/Broken.glsl\"\n#ifdef AFTER\nfloat Broken() { return "
        "alsoNotDeclared; }\n"
        "#endif\nvoid main() { c = vec4(Broken()); }\n",
        "world/Broken.shader", includes);
    ASSERT_TRUE(parsed.Ok()) << parsed.Errors[0];
    const Shader shader(std::move(*parsed.Source));
    auto report = [&](uint32_t variant) {
        return shader.LogWithFileNames(
            Validate(scratch, shader.StageSource(0, variant, false, false), false));
    };
    EXPECT_NE(report(0).find("ERROR: include/Broken.glsl:3: 'notDeclaredHere'"), std::string::npos)
        << report(0);
    EXPECT_NE(report(1).find("ERROR: world/Broken.shader:9: 'alsoNotDeclared'"), std::string::npos)
        << report(1);
}

}  // namespace
}  // namespace Tessel::Rendering
