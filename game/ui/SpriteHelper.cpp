/*
 * Resolves an icon's path through the asset root, loads the PNG and wraps the texture as a sprite.
 */
#include "game/ui/SpriteHelper.h"

#include "engine/assets/AssetRoot.h"
#include "engine/gfx/Texture.h"

namespace Tessel::Pellow::UI {

Engine::Gfx::Sprite SpriteHelper::Load(const AssetRef<Engine::Gfx::Sprite>& icon) {
    if (icon.IsNone()) return Engine::Gfx::Sprite{Engine::Gfx::TextureHandle{}, {0.0f, 0.0f, 0.0f, 0.0f}};
    const Engine::ResolveResult resolved = Engine::AssetRoot::Resolve(icon.Path);
    // An unresolved path continues with an empty handle, whereas a null reference has already
    // returned above.
    const Engine::Gfx::TextureHandle texture =
        resolved ? Engine::Gfx::Texture::LoadPng(resolved.Path->string()) : Engine::Gfx::TextureHandle{};
    return Engine::Gfx::Sprite::FromTexture(texture);
}

}  // namespace Tessel::Pellow::UI
