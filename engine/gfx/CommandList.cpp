/*
 * Records keyword switches with the name already resolved to its id, so the stored command holds
 * no string.
 */
#include "engine/gfx/CommandList.h"

#include "engine/gfx/Shader.h"

namespace Engine::Gfx {

void CommandList::EnableShaderKeyword(std::string_view keyword) {
    _commands.push_back(Cmd::SetKeyword{Shader::KeywordToID(keyword), true});
}

void CommandList::DisableShaderKeyword(std::string_view keyword) {
    _commands.push_back(Cmd::SetKeyword{Shader::KeywordToID(keyword), false});
}

}  // namespace Engine::Gfx
