#include "engine/ui/SpriteFieldKind.h"

#include <string>

#include "engine/assets/AssetRoot.h"
#include "engine/gfx/Texture.h"

namespace Engine {
namespace {

constexpr AssetPathKind PngFile{"a PNG image", ".png"};

bool LoadTexture(FieldReadContext& context, const Json& json, Gfx::TextureHandle& out) {
    std::string path;
    if (!context.At(json).GetAssetPath(path, PngFile)) return false;
    out = Gfx::Texture::LoadPng(AssetRoot::Resolve(path).Path->string());
    return true;
}

}  // namespace

void FieldKind<Gfx::Sprite>::Read(FieldReadContext& context, const Json& json, Gfx::Sprite& field) {
    if (json.is_null()) {
        field = Gfx::Sprite{Gfx::TextureHandle{}, {0.f, 0.f, 0.f, 0.f}};
        return;
    }
    if (json.is_string()) {
        Gfx::TextureHandle texture;
        if (LoadTexture(context, json, texture)) field = Gfx::Sprite::FromTexture(texture);
        return;
    }
    const JsonReader node = context.At(json);
    if (!node.IsObject() || !node.Has("texture")) {
        context.Problem("a sprite (a PNG path, an object with \"texture\", or null), got " +
                        FieldReadContext::Describe(json));
        return;
    }
    node.RejectUnknownKeys({"texture", "rect", "pivot"});
    Gfx::Sprite sprite;
    {
        FieldReadContext::Scope scope(context, "texture");
        if (!LoadTexture(context, json["texture"], sprite.Texture)) return;
    }
    sprite = Gfx::Sprite::FromTexture(sprite.Texture);
    if (auto it = json.find("rect"); it != json.end()) {
        FieldReadContext::Scope scope(context, "rect");
        FieldKind<glm::vec4>::Read(context, *it, sprite.Rect);
    }
    if (auto it = json.find("pivot"); it != json.end()) {
        FieldReadContext::Scope scope(context, "pivot");
        FieldKind<glm::vec2>::Read(context, *it, sprite.Pivot);
    }
    field = sprite;
}

}  // namespace Engine
