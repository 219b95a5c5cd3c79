// Where the engine's own shaders (text, particles, flame) are read from, so components can load them
// by a name relative to the shader folder.
//
// Usage: the host calls EngineShaders::SetRoot("<install dir>/shaders") once at start-up (the default is
// "shaders" under the working directory); components call EngineShaders::Load("engine/Text.shader").
// Errors: a shader that cannot be read or parsed is logged by Gfx::Shader::Load and gives an empty
// handle; materials made from it draw nothing.
#pragma once

#include <filesystem>
#include <string_view>

#include "engine/gfx/Handles.h"

namespace Engine {

class EngineShaders {
public:
    static void SetRoot(const std::filesystem::path& dir);
    static const std::filesystem::path& Root();
    // Loads (once per path) the shader file `relative` under the root.
    static Gfx::ShaderHandle Load(std::string_view relative);
};

}  // namespace Engine
