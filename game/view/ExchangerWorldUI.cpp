/*
 * Fills a label from an ExchangerUIInfo in two passes: first the content of the icon, price and
 * caption, then the placement of the root and of the three parts. A part whose reference is empty
 * is skipped in both passes, so a label may lack any of them. The icon's texture travels through
 * the caller's property block, which therefore has to be filled before the renderer receives it.
 */
#include "game/view/ExchangerWorldUI.h"

#include "engine/assets/AssetRoot.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Transform.h"

namespace Tessel::Pellow::View {
namespace {

// A flat element facing up, turned by `data.w` degrees: Euler (90, 0, w) about z first, then x.
void Place(Engine::Transform& element, const glm::vec4& data) {
    // The first three components are the local position: (0, 0, -1, 15) puts the element at z =
    // -1, turned by 15 degrees.
    element.SetLocalPositionAndRotation(glm::vec3(data),
                                        Engine::Math::EulerToQuaternion({90.0f, 0.0f, data.w}));
}

Engine::Gfx::TextureHandle LoadIcon(const AssetRef<Engine::Gfx::Texture>& icon) {
    // The loader checked the file at start-up; should it have gone since, the icon shows the grey
    // "Missing" texture rather than nothing.
    const Engine::ResolveResult resolved = Engine::AssetRoot::Resolve(icon.Path);
    if (!resolved) return Engine::Gfx::Texture::Missing();
    return Engine::Gfx::Texture::LoadPng(resolved.Path->string());
}

}  // namespace

int ExchangerWorldUI::ShaderProperties::MainTextureId() {
    // Looked up on the first call and kept from then on.
    static const int id = Engine::Gfx::Shader::PropertyToID("_MainTex");
    return id;
}

std::string ExchangerWorldUI::FormatPrice(int amount) {
    return "- " + std::to_string(amount) + "$";
}

void ExchangerWorldUI::Setup(glm::vec3 position, const ExchangerUIInfo& uiInfo,
                             Engine::Gfx::MaterialPropertyBlock& properties,
                             const std::shared_ptr<Engine::Gfx::Material>&) {
    if (uiInfo.Currency())
        properties.SetTexture(ShaderProperties::MainTextureId(), LoadIcon(uiInfo.Currency()));
    if (Engine::Gfx::MeshRenderer* icon = _currency.Get()) {
        icon->SetPropertyBlock(properties);
        icon->SetEnabled(uiInfo.CurrencyActive());
    }
    if (Engine::TextMesh* price = _price.Get()) {
        // A hidden price keeps its previous text, which does not matter because the text is
        // written again whenever the price shows.
        if (uiInfo.PriceActive()) price->SetText(FormatPrice(uiInfo.Amount()));
        price->SetEnabled(uiInfo.PriceActive());
    }
    if (Engine::TextMesh* caption = _caption.Get()) caption->SetText(uiInfo.Caption());

    const ExchangerUIPlacement& placement = uiInfo.Placement();
    // The root takes its world position from the caller and only a turn about the vertical axis,
    // in degrees, from the placement.
    GetTransform().SetPositionAndRotation(
        position, Engine::Math::AngleAxis(placement.RootRotation, {0.0f, 1.0f, 0.0f}));
    if (Engine::TextMesh* caption = _caption.Get()) Place(caption->GetTransform(), placement.CaptionData);
    if (Engine::Gfx::MeshRenderer* icon = _currency.Get())
        Place(icon->GetTransform(), placement.CurrencyData);
    if (Engine::TextMesh* price = _price.Get()) Place(price->GetTransform(), placement.PriceData);
}

}  // namespace Tessel::Pellow::View
