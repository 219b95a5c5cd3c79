// Turns the configuration's icon references into sprites the UI can show. Textures are cached by
// path, so asking again for the same icon costs a look-up.
#pragma once

#include "engine/gfx/Sprite.h"
#include "game/db/AssetRef.h"

namespace Tessel::Pellow::UI {

class SpriteHelper {
public:
    // The whole icon as a sprite; the grey Missing texture when the file cannot be read, and no sprite
    // for a reference authored as null.
    static Engine::Gfx::Sprite Load(const AssetRef<Engine::Gfx::Sprite>& icon);
};

}  // namespace Tessel::Pellow::UI
