// A resource shown as a small world object (a bag item): which currency it is, its mesh and material,
// and whether it is flying. Its pool is bound to the UI database's template; nothing takes from it yet.
#pragma once

#include <glm/gtc/quaternion.hpp>

#include "engine/gfx/MeshFilter.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/systems/resources/CurrencyType.h"
#include "game/view/ResourceViewDescription.h"

namespace Tessel::Pellow::View {

class PlayerResourceViewBase : public Engine::Component {
public:
    template <class V>
    void Reflect(V& v) {
        v.Field("_meshFilter", _meshFilter);
        v.Field("_renderer", _renderer);
    }

    // Takes on the look of `description`, scaled by `scaleMultiplier`. The resting turn is kept for
    // whoever places the object; it is not applied here.
    void Setup(const ResourceViewDescription& description, float scaleMultiplier);
    void StartFly() { _inFlight = true; }
    void EndFly() { _inFlight = false; }

    bool InFlight() const { return _inFlight; }
    Systems::CurrencyType Currency() const { return _currency; }
    glm::quat LocalRotation() const { return _localRotation; }
    Engine::Gfx::MeshFilter* GetMeshFilter() const { return _meshFilter.Get(); }
    Engine::Gfx::MeshRenderer* GetRenderer() const { return _renderer.Get(); }

private:
    Engine::Ref<Engine::Gfx::MeshFilter> _meshFilter;
    Engine::Ref<Engine::Gfx::MeshRenderer> _renderer;
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Systems::CurrencyType _currency = Systems::CurrencyType::None;
    bool _inFlight = false;
};

}  // namespace Tessel::Pellow::View
