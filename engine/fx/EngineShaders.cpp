/*
 * Holds the shader root in one static and passes it to the shader loader.
 */
#include "engine/fx/EngineShaders.h"

#include <string>

#include "engine/gfx/Shader.h"

namespace Engine {

namespace {
std::filesystem::path& RootPath() {
    static std::filesystem::path root = "shaders";
    return root;
}
}  // namespace

void EngineShaders::SetRoot(const std::filesystem::path& dir) {
    RootPath() = dir;
}

const std::filesystem::path& EngineShaders::Root() {
    return RootPath();
}

Gfx::ShaderHandle EngineShaders::Load(std::string_view relative) {
    // The root is read at each call, so SetRoot affects later loads only.
    return Gfx::Shader::Load(RootPath(), relative);
}

}  // namespace Engine
