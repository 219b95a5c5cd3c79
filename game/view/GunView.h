// The equipped flame gun: its placement under the figure's weapon root, the muzzle the fire starts
// from, and the fluid flame it draws. The flame is stopped by lifting its emitters out of the flame
// container rather than by disabling anything, so it dies down smoothly and restarts at once.
#pragma once

#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/fx/FluidFlame.h"
#include "engine/jobs/JobList.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace Tessel::Pellow::View {

class GunView : public Engine::Component {
public:
    // How far the emitters of a switched-off flame are lifted: far outside any container.
    static constexpr float EmitterParkHeight = 100.0f;

    template <class V>
    void Reflect(V& v) {
        v.Field("_offset", _offset);
        v.Field("_rotationOffset", _rotationOffset);
        v.Field("_container", _container);
        v.Field("_emitters", _emitters);
        v.Field("_aim", _aim);
        v.Field("_autoEnable", _autoEnable);
    }

    // Turns the flame container toward `root` (the camera) so the flat flame always faces the viewer,
    // and records where the emitters rest.
    void Init(Engine::Transform* root);
    // Becomes a child of `parent` at the authored local offset and rotation.
    void Setup(Engine::Transform* parent);
    // World start point and direction of the fire: the muzzle's position and up axis (the gun's own
    // without a muzzle).
    std::pair<glm::vec3, glm::vec3> ShootData() const;
    // Shows the flame when on (or always, with auto-enable), else parks the emitters out of reach.
    void SwitchState(bool on);
    // Guns fire along a single line; nothing to add beyond ShootData.
    void FillFireData(Engine::JobList<glm::vec3>& positions, Engine::JobList<glm::vec3>& directions);

    bool AutoEnable() const { return _autoEnable; }
    const std::vector<glm::vec3>& EmitterPositions() const { return _emitterPositions; }
    const std::vector<Engine::Ref<Engine::Transform>>& Emitters() const { return _emitters; }
    Engine::FluidFlame* Container() const { return _container.Get(); }
    Engine::Transform* Aim() const { return _aim.Get(); }

protected:
    // The space bar flips auto-enable: a developer's way to look at the flame without firing.
    void Update() override;

private:
    glm::vec3 _offset{0.0f};
    glm::vec3 _rotationOffset{0.0f};
    Engine::Ref<Engine::FluidFlame> _container;
    std::vector<Engine::Ref<Engine::Transform>> _emitters;
    Engine::Ref<Engine::Transform> _aim;
    bool _autoEnable = false;
    std::vector<glm::vec3> _emitterPositions;
};

}  // namespace Tessel::Pellow::View
