// Reads the game's shader files: one file per shader, holding several named passes, each with its
// tags, render state, keyword sets and GLSL ES 3.00 vertex and fragment code.
//
// File format (line based; `//` starts a comment on directive lines):
//
//   Shader "World/Lit"                  optional name (default: the name given to the parser)
//   Queue Geometry                      optional render queue: a number, or Background, Geometry,
//                                       AlphaTest, Transparent, Overlay, each with an optional +N/-N
//   #common                             optional GLSL shared by every stage of every pass
//   ...glsl...
//   #pass Forward                       starts a pass; the name is unique within the file
//   Tags { "LightMode"="RivuzOriro" }   key/value tags; the pipeline picks passes by "LightMode"
//   Blend SrcAlpha OneMinusSrcAlpha     or `Blend Off`; factors may be `[_Prop]` (a material float)
//   ZTest LEqual                        Less, LEqual, Equal, GEqual, Greater, NotEqual, Always, Never
//   ZWrite On                           On / Off
//   Cull Back                           Back / Front / Off
//   ColorMask RGBA                      any of R, G, B, A, or 0
//   #pragma multi_compile _ FOG_ON      one keyword set; `_` means "none of them"
//   #vertex                             the vertex stage's GLSL follows
//   #fragment                           the fragment stage's GLSL follows (up to the next #pass)
//   #include "../include/Lighting.glsl" in any code section: that file's GLSL in place of the line
//
// ZTest, ZWrite and Cull also accept `[_Prop]`. Defaults: Blend Off, ZTest LEqual, ZWrite On,
// Cull Back, ColorMask RGBA, queue Geometry. The code is compiled with `#version 300 es` and a
// preamble (see Shader.h).
//
// Includes: the path is relative to the including file and must stay inside the shader folder (no
// absolute paths, no `..` above the folder). An included file is plain GLSL and may include others,
// at most MaxIncludeDepth deep. Each file goes into a stage once: a second include of it in the same
// stage (the #common section counts for both stages) is skipped, so include files need no guards; a
// file that includes itself, directly or through others, is an error. Includes are expanded when the
// file is read, whatever `#if` they sit in.
//
// Line numbers: every file of a shader has a GLSL source-string number (0 for the shader file, then
// its includes in the order they are first met, listed in ShaderSource::Files), and `#line LINE
// NUMBER` directives keep the compiler's "NUMBER:LINE" locations equal to the files' own lines.
// NameSourcesInLog turns those locations back into file names for the error that is reported.
//
// Errors are collected as "file:line: message" lines (at most MaxErrors, then one line saying the
// rest were left out); a file with any error yields no shader.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/GfxTypes.h"

namespace Engine::Gfx {

// Render state of one pass. A `*Prop` field names a material float (property id) that overrides the
// fixed value at draw time; -1 when the state is fixed.
struct PassState {
    bool BlendEnabled = false;
    BlendFactor SrcBlend = BlendFactor::One;
    BlendFactor DstBlend = BlendFactor::Zero;
    int SrcBlendProp = -1;
    int DstBlendProp = -1;
    CompareFunction ZTest = CompareFunction::LessEqual;
    int ZTestProp = -1;
    bool ZWrite = true;
    int ZWriteProp = -1;
    CullMode Cull = CullMode::Back;
    int CullProp = -1;
    uint8_t ColorMask = ColorWriteAll;
};

struct ShaderPassSource {
    std::string Name;
    std::map<std::string, std::string> Tags;
    PassState State;
    // Each set lists its keywords in order; "" stands for `_` (no keyword of the set).
    std::vector<std::vector<std::string>> KeywordSets;
    std::string VertexSource;
    std::string FragmentSource;
    int VertexLine = 0;    // file line of the first vertex code line
    int FragmentLine = 0;  // file line of the first fragment code line

    // The value, or an empty text. A reference: the pipeline looks passes up by tag on every draw.
    const std::string& Tag(const std::string& key) const {
        static const std::string None;
        auto it = Tags.find(key);
        return it == Tags.end() ? None : it->second;
    }
};

struct ShaderSource {
    std::string Name;
    std::string File;
    int Queue = RenderQueue::Geometry;
    std::string Common;
    int CommonLine = 0;
    std::vector<ShaderPassSource> Passes;
    // Names of the GLSL source strings the `#line` directives refer to: [0] is the shader file,
    // the others are its included files in the order they were first included.
    std::vector<std::string> Files;
};

struct ShaderParseResult {
    std::optional<ShaderSource> Source;
    std::vector<std::string> Errors;
    bool Ok() const { return Source.has_value(); }
};

// Where `#include` reads from. Paths handed to Read are inside the shader folder, normalised and
// '/'-separated ("include/Lighting.glsl"); Read returns the text, or nullopt with the reason in
// `error`. LabelPrefix goes before every path in error lines and in ShaderSource::Files (a loader
// passes the folder, so messages name the file as it lies on disk).
struct ShaderIncludes {
    std::function<std::optional<std::string>(const std::string& path, std::string& error)> Read;
    std::string LabelPrefix;
};

class ShaderParser {
public:
    // Errors kept per file; past it one line says the rest were left out and parsing stops, so a
    // file of junk prints a screenful, not a line per line of junk.
    static constexpr std::size_t MaxErrors = 20;
    // Includes nested deeper than this are refused (a runaway chain, not a shader anyone wrote).
    static constexpr int MaxIncludeDepth = 16;

    // `file` is the shader file's path inside the shader folder: includes resolve against its
    // folder, and LabelPrefix + file labels error lines and is the default shader name. Without a
    // reader, an `#include` line is an error.
    static ShaderParseResult Parse(std::string_view text, const std::string& file,
                                   const ShaderIncludes& includes = {});
};

// Rewrites the compiler's source locations in a log ("0:12(5): error ..." from Mesa,
// "ERROR: 1:40: ..." from ANGLE and glslangValidator) into file names from `files`
// ("world/Lit.shader:12(5): error ..."). A location whose number is not in `files` is left as it is.
std::string NameSourcesInLog(std::string_view log, const std::vector<std::string>& files);

}  // namespace Engine::Gfx
