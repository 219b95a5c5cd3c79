/*
 * Builds the materials and the fallback texture that UI drawing relies on. The default material,
 * the white texture and the property id live in function-local statics made on first use, while
 * shape materials belong to their callers.
 */
#include "engine/ui/UIMaterials.h"

#include <cstdint>

#include "engine/fx/EngineShaders.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"

namespace Engine::UI {

const std::shared_ptr<Gfx::Material>& UIMaterials::Default() {
    static std::shared_ptr<Gfx::Material> material;
    // Re-made when the shader registry lost the shader (tests reset it).
    if (!material || !Gfx::Shader::Get(material->GetShader()))
        material = std::make_shared<Gfx::Material>(EngineShaders::Load(DefaultShaderPath), "UI/Default");
    return material;
}

// The shape is picked by shader keyword. RoundedRect sets none, so it is what the SDF shader draws
// when no shape keyword is enabled.
std::shared_ptr<Gfx::Material> UIMaterials::CreateShape(UIShape shape) {
    auto material = std::make_shared<Gfx::Material>(EngineShaders::Load(SdfShaderPath), "UI/Sdf");
    switch (shape) {
        case UIShape::RoundedRect:
            break;
        case UIShape::Circle:
            material->EnableKeyword("SDF_CIRCLE");
            break;
        case UIShape::Pill:
            material->EnableKeyword("SDF_PILL");
            break;
        case UIShape::SdfSprite:
            material->EnableKeyword("SDF_TEXTURE");
            break;
    }
    return material;
}

// The handle is looked up on each call, so the texture is made again if it no longer resolves.
Gfx::TextureHandle UIMaterials::WhiteTexture() {
    static Gfx::TextureHandle white;
    if (!Gfx::Texture::Get(white)) {
        const uint8_t pixel[4] = {255, 255, 255, 255};
        white = Gfx::Texture::FromPixels(1, 1, pixel, "UI/White");
    }
    return white;
}

int UIMaterials::MainTexId() {
    static const int id = Gfx::Shader::PropertyToID("_MainTex");
    return id;
}

}  // namespace Engine::UI
