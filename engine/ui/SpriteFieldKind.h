// Prefab field kind for sprites: a PNG path under the asset root ("textures/ui/Gold.png", the whole
// texture as one sprite), an object {"texture": path, "rect": [x, y, width, height], "pivot": [x, y]},
// or null for no sprite. The path must name an existing PNG file inside the asset folder (the one
// existence check every authored path goes through); a PNG that exists but cannot be decoded shows
// the grey Missing texture (logged once by the texture loader).
#pragma once

#include "engine/gfx/Sprite.h"
#include "engine/scene/FieldKind.h"

namespace Engine {

template <>
struct FieldKind<Gfx::Sprite> {
    static void Read(FieldReadContext& context, const Json& json, Gfx::Sprite& field);
};

}  // namespace Engine
