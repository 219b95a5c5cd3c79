// Every shader file of the tree, every pass and every keyword variant, instanced and not, compiled by
// the reference GLSL ES compiler (glslangValidator), so a shader error is caught here and not on a
// player's phone. Stages are assembled by the engine itself (Shader::StageSource), exactly as a
// device receives them.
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
        ShaderParseResult parsed = ShaderParser::Parse(ReadFile(entry.path()), name);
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
                        EXPECT_EQ(report, "") << shader.VariantLabel(pass, key, instanced)
                                              << (vertex ? " vertex" : " fragment");
                    }
        }
    }
    EXPECT_GE(files, 6);
    std::cerr << files << " shader files, " << stages << " stages checked\n";
}

// The world shaders share their lighting block by copy (shader files have no includes); a fix made
// in one copy only would light the snow differently from the boxes beside it.
TEST(WorldShadersTest, WorldShadersCarryTheSameLightingBlock) {
    const fs::path dir = fs::path(PELLOW_SOURCE_DIR) / "shaders" / "world";
    const std::string begin = "// ---- world lighting", end = "// ---- end of world lighting ----";
    std::string reference;
    for (const char* file : {"Lit.shader", "Snow.shader", "Ground.shader"}) {
        const std::string text = ReadFile(dir / file);
        const size_t from = text.find(begin), to = text.find(end);
        ASSERT_NE(from, std::string::npos) << file;
        ASSERT_NE(to, std::string::npos) << file;
        const std::string block = text.substr(from, to - from);
        if (reference.empty())
            reference = block;
        else
            EXPECT_EQ(block, reference) << file << " differs from Lit.shader";
    }
}

}  // namespace
}  // namespace Tessel::Rendering
