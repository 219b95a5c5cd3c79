// A sprite: a rectangle of a texture with a pivot, as the UI and the currency icons use it. Plain
// data; the texture stays owned by the texture registry.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/Texture.h"

namespace Engine::Gfx {

struct Sprite {
    TextureHandle Texture;
    glm::vec4 Rect{0.f, 0.f, 1.f, 1.f};  // x, y, width, height in pixels of the texture
    glm::vec2 Pivot{0.5f, 0.5f};         // normalised within the rect
    float PixelsPerUnit = 100.f;

    // The whole texture as one sprite (the Missing texture when the handle is stale).
    static Sprite FromTexture(TextureHandle texture) {
        const Gfx::Texture* t = Gfx::Texture::Get(texture);
        if (!t) {
            texture = Gfx::Texture::Missing();
            t = Gfx::Texture::Get(texture);
        }
        return Sprite{texture, {0.f, 0.f, float(t->Width()), float(t->Height())}};
    }
    // Texture coordinates of the rect: (u0, v0, u1, v1), v measured from the bottom.
    glm::vec4 Uv() const {
        const Gfx::Texture* t = Gfx::Texture::Get(Texture);
        if (!t) return {0.f, 0.f, 1.f, 1.f};
        const float w = float(t->Width()), h = float(t->Height());
        return {Rect.x / w, Rect.y / h, (Rect.x + Rect.z) / w, (Rect.y + Rect.w) / h};
    }
};

}  // namespace Engine::Gfx
