// The bar over the player that fills while a timed process (a trade, a nap) runs. The fill is a
// per-renderer shader value, so one material serves every bar.
#pragma once

#include <glm/vec3.hpp>

#include "engine/gfx/MaterialPropertyBlock.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Tessel::Pellow::View {

class ActionProgressBar : public Engine::Component {
public:
    struct ShaderProperties {
        static int Fill();  // "Fill"
    };

    template <class V>
    void Reflect(V& v) {
        v.Field("_renderer", _renderer);
    }

    // Moves the bar to `position` and shows `factor` of it filled, through the shared `properties`.
    void Refresh(glm::vec3 position, float factor, Engine::Gfx::MaterialPropertyBlock& properties);
    void SwitchState(bool on);

    Engine::Gfx::MeshRenderer* Renderer() const { return _renderer.Get(); }

private:
    Engine::Ref<Engine::Gfx::MeshRenderer> _renderer;
};

}  // namespace Tessel::Pellow::View
