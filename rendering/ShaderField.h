// Reading a shader reference out of a rendering asset: a path under the engine's shader folder
// that must exist and parse, each fault reported at the field's JSON pointer.
#pragma once

#include <string_view>

#include "engine/assets/JsonReader.h"
#include "engine/gfx/Handles.h"

namespace Tessel::Rendering {

// The loaded shader, or none after a problem was reported.
Engine::Gfx::ShaderHandle ReadShaderField(const Engine::JsonReader& r, std::string_view key);

}  // namespace Tessel::Rendering
