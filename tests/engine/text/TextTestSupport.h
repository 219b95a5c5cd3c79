// Test helper: the game's font from the source tree's asset folder, baked once per test program.
#pragma once

#include <memory>
#include <string>

#include "engine/assets/AssetRoot.h"
#include "engine/fx/EngineShaders.h"
#include "engine/text/Font.h"

namespace Engine::Testing {

inline std::shared_ptr<Font> GameFont() {
    AssetRoot::SetRoot(std::string(PELLOW_SOURCE_DIR) + "/assets");
    EngineShaders::SetRoot(std::string(PELLOW_SOURCE_DIR) + "/shaders");
    return Font::Default();
}

}  // namespace Engine::Testing
