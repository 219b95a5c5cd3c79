/*
 * Turns a JSON string into a shader handle in stages: the path must stay below the shader root,
 * the file must be readable and its text must parse. A failed stage returns an empty handle, and
 * the path reaches the loader only after the last one.
 */
#include "rendering/ShaderField.h"

#include <filesystem>
#include <string>

#include "engine/assets/FileRead.h"
#include "engine/fx/EngineShaders.h"
#include "engine/gfx/Shader.h"

namespace Tessel::Rendering {

Engine::Gfx::ShaderHandle ReadShaderField(const Engine::JsonReader& r, std::string_view key) {
    std::string path;
    if (!r.Read(key, path)) return {};
    const std::filesystem::path relative(path);
    bool escapes = relative.is_absolute() || path.empty();
    // A ".." part is refused even where it would lead back inside: "a/../b" fails just as "../b"
    // does.
    for (const auto& part : relative)
        escapes = escapes || part == "..";
    if (escapes) {
        r.ProblemAt(key, "expected a shader path inside the shader folder, got \"" + path + "\"");
        return {};
    }
    const std::filesystem::path full = Engine::EngineShaders::Root() / relative;
    std::string error;
    const auto text = Engine::ReadRegularFileText(full, &error);
    if (!text) {
        r.ProblemAt(key, "expected an existing shader file, got \"" + path + "\" (" + error + ")");
        return {};
    }
    // Parsed here for the error messages; Load is given the path, not this result.
    const Engine::Gfx::ShaderParseResult parsed = Engine::Gfx::ShaderParser::Parse(
        *text, path, Engine::Gfx::Shader::FolderIncludes(Engine::EngineShaders::Root()));
    if (!parsed.Ok()) {
        for (const std::string& e : parsed.Errors)
            r.ProblemAt(key, "expected a shader that parses: " + e);
        return {};
    }
    return Engine::EngineShaders::Load(path);
}

}  // namespace Tessel::Rendering
