#include "engine/ui/SpriteFieldKind.h"

#include <string>

#include "engine/assets/AssetRoot.h"
#include "engine/gfx/Texture.h"

namespace Engine {
namespace {

bool LoadTexture(FieldReadContext& context, const Json& json, Gfx::TextureHandle& out) {
    if (!json.is_string()) {
        context.Problem("a PNG path under the asset folder, got " + FieldReadContext::Describe(json));
        return false;
    }
    const std::string& path = json.get_ref<const std::string&>();
    const ResolveResult resolved = AssetRoot::Resolve(path);
    if (!resolved) {
        context.Problem("a PNG path inside the asset folder, got \"" + path + "\" (" + resolved.Error + ")");
        return false;
    }
    out = Gfx::Texture::LoadPng(resolved.Path->string());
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
    if (!json.is_object() || !json.contains("texture")) {
        context.Problem("a sprite (a PNG path, an object with \"texture\", or null), got " +
                        FieldReadContext::Describe(json));
        return;
    }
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
