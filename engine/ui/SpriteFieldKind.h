// Prefab field kind for sprites: a PNG path under the asset root ("textures/ui/Gold.png", the whole
// texture as one sprite), an object {"texture": path, "rect": [x, y, width, height], "pivot": [x, y]},
// or null for no sprite. A PNG that cannot be read shows the grey Missing texture (logged once by the
// texture loader); a path the asset root refuses is reported as a problem.
#pragma once

#include "engine/gfx/Sprite.h"
#include "engine/scene/FieldKind.h"

namespace Engine {

template <>
struct FieldKind<Gfx::Sprite> {
    static void Read(FieldReadContext& context, const Json& json, Gfx::Sprite& field);
};

}  // namespace Engine
