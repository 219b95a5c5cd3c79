// Shaders: a parsed shader file (see ShaderParser.h for the format) held in a handle registry, plus
// the process-wide shader values every draw can read: property ids, global values and keywords.
//
// Usage:
//   ShaderHandle lit = Shader::Load("shaders", "world/Lit.shader"); // cached by path; none on error
//   static const int ColorId = Shader::PropertyToID("_Color");      // stable for the whole run
//   Shader::SetGlobalVector(ColorId, {1, 0, 0, 1});
//   Shader::EnableKeyword("_DIRECTIONAL_PCF3");
//
// Keyword variants: every `#pragma multi_compile` set of a pass picks the first of its keywords that
// the material or the global state enables ("_" when none). A device compiles each variant the first
// time it is drawn and caches it. Compile and link errors are logged once per variant with the file,
// pass, variant and the driver's log (its locations turned into file names, see LogWithFileNames);
// the draw is then skipped.
//
// Preamble placed before each stage (so shaders do not declare these themselves):
//   #version 300 es, highp float/int precision, VERTEX or FRAGMENT defined, the variant's keywords
//   defined, INSTANCING_ON when drawn instanced, and the uniforms _ObjectToWorld, _WorldToObject,
//   _MatrixV, _MatrixP, _MatrixVP, _MatrixInvVP, _WorldSpaceCameraPos (vec4), _ScreenParams,
//   _Time. Vertex stages also get OBJECT_TO_WORLD: _ObjectToWorld, or the per-instance matrix
//   attribute when instanced. Vertex inputs are bound by name: a_Position, a_Normal, a_Tangent,
//   a_Color, a_TexCoord0..a_TexCoord3 (locations 0..7).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/Handles.h"
#include "engine/gfx/KeywordSet.h"
#include "engine/gfx/PropertySheet.h"
#include "engine/gfx/ShaderParser.h"

namespace Engine::Gfx {

// Fixed attribute locations shared by meshes and shaders.
struct AttributeLocation {
    static constexpr int Position = 0;
    static constexpr int Normal = 1;
    static constexpr int Tangent = 2;
    static constexpr int Color = 3;
    static constexpr int TexCoord0 = 4;
    static constexpr int InstanceMatrix = 8;  // a mat4: locations 8..11
};

class Shader {
public:
    explicit Shader(ShaderSource source);

    // --- Registry -------------------------------------------------------------------------------
    // Reads and parses the file `relative` of the shader folder `root`; its `#include`s are read
    // from the same folder. Parse errors are logged (one line each) and give an empty handle. A
    // path loaded before returns the same handle.
    static ShaderHandle Load(const std::filesystem::path& root, std::string_view relative);
    // A file on its own: its folder is the one includes are read from.
    static ShaderHandle Load(const std::string& path);
    // Parses `text`; `file` labels errors (see ShaderParser::Parse). Not cached.
    static ShaderHandle FromSource(std::string_view text, const std::string& file,
                                   const ShaderIncludes& includes = {});
    // Includes read from the folder `root` through ReadRegularFile; a path that resolves outside it
    // (through a symbolic link) is refused. `labelPrefix` is put before file names in messages.
    static ShaderIncludes FolderIncludes(const std::filesystem::path& root, std::string labelPrefix = "");
    static ShaderHandle Find(std::string_view name);
    static Shader* Get(ShaderHandle handle);
    // Every shader loaded so far, in handle order.
    static std::vector<ShaderHandle> Loaded();
    static void Destroy(ShaderHandle handle);

    // --- The shader -----------------------------------------------------------------------------
    const std::string& Name() const { return _source.Name; }
    const std::string& File() const { return _source.File; }
    int RenderQueue() const { return _source.Queue; }
    const ShaderSource& Source() const { return _source; }
    int PassCount() const { return static_cast<int>(_source.Passes.size()); }
    const ShaderPassSource& Pass(int index) const { return _source.Passes[index]; }
    int FindPass(std::string_view name) const;
    // The first pass whose "LightMode" tag equals `lightMode`, or -1.
    int FindPassByLightMode(std::string_view lightMode) const { return _lightModePass(lightMode); }

    // Variant of `pass` chosen by the material's and the global keywords; the key identifies it in
    // a device's program cache.
    uint32_t VariantKey(int pass, const KeywordSet& material, const KeywordSet& global) const;
    std::vector<std::string> VariantKeywords(int pass, uint32_t key) const;
    // Every variant of `pass` a material can reach while `global` is enabled: a keyword set with a
    // globally enabled keyword is fixed to it, the other sets take each of their keywords.
    std::vector<uint32_t> ReachableVariants(int pass, const KeywordSet& global) const;
    // The full source of one stage of one variant, preamble included.
    std::string StageSource(int pass, uint32_t key, bool vertex, bool instanced) const;
    // "File/Pass [KEYWORDS]", for error messages.
    std::string VariantLabel(int pass, uint32_t key, bool instanced) const;
    // A compiler log of one of this shader's stages with its "NUMBER:LINE" locations naming the
    // shader file or the included file instead ("world/Lit.shader:12", "include/Lighting.glsl:40").
    std::string LogWithFileNames(std::string_view log) const { return NameSourcesInLog(log, _source.Files); }

    // --- Property ids, global values and keywords -----------------------------------------------
    static int PropertyToID(std::string_view name);
    static const std::string& IDToName(int id);
    static int KeywordToID(std::string_view keyword) { return PropertyToID(keyword); }

    static PropertySheet& Globals();
    static void SetGlobalFloat(int id, float v) { Globals().SetFloat(id, v); }
    static void SetGlobalInt(int id, int v) { Globals().SetInt(id, v); }
    static void SetGlobalVector(int id, const glm::vec4& v) { Globals().SetVector(id, v); }
    static void SetGlobalMatrix(int id, const glm::mat4& v) { Globals().SetMatrix(id, v); }
    static void SetGlobalTexture(int id, TextureHandle t) { Globals().SetTexture(id, t); }
    static void SetGlobalTexture(int id, RenderTargetHandle t) { Globals().SetTexture(id, t); }

    static const KeywordSet& GlobalKeywords();
    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);
    static bool IsKeywordEnabled(std::string_view keyword);

private:
    int _lightModePass(std::string_view lightMode) const;

    ShaderSource _source;
    // Keyword ids per pass and set; -1 stands for "_".
    std::vector<std::vector<std::vector<int>>> _keywordIds;
};

}  // namespace Engine::Gfx
