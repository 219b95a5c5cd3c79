// The world-space label over a camp building: a caption, a currency icon and a price, lying flat on
// the ground in front of the building and laid out from the description's placement.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/gfx/Material.h"
#include "engine/gfx/MaterialPropertyBlock.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/text/TextMesh.h"
#include "game/view/ExchangerUIInfo.h"

namespace Tessel::Pellow::View {

class ExchangerWorldUI : public Engine::Component {
public:
    struct ShaderProperties {
        static int MainTextureId();  // "_MainTex"
    };

    template <class V>
    void Reflect(V& v) {
        v.Field("_currency", _currency);
        v.Field("_caption", _caption);
        v.Field("_price", _price);
    }

    // Shows `uiInfo` at `position`. The icon texture goes into `properties` (a block shared by every
    // label, so it is filled and handed over in turn); `fontMaterial` is not used: the texts keep
    // their own material.
    void Setup(glm::vec3 position, const ExchangerUIInfo& uiInfo,
               Engine::Gfx::MaterialPropertyBlock& properties,
               const std::shared_ptr<Engine::Gfx::Material>& fontMaterial);

    // "- 25$" for 25.
    static std::string FormatPrice(int amount);

    Engine::Gfx::MeshRenderer* CurrencyRenderer() const { return _currency.Get(); }
    Engine::TextMesh* Caption() const { return _caption.Get(); }
    Engine::TextMesh* Price() const { return _price.Get(); }

private:
    Engine::Ref<Engine::Gfx::MeshRenderer> _currency;
    Engine::Ref<Engine::TextMesh> _caption;
    Engine::Ref<Engine::TextMesh> _price;
};

}  // namespace Tessel::Pellow::View
