// What a camp building's view tells the level: where its world label sits and where the player
// stands to use it, both in the building's local space. Each kind of building is its own view type
// (the prefabs name them), sharing these two points.
#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace Tessel::Pellow::View {

class BuildingPointsView : public Engine::Component {
public:
    template <class V>
    void Reflect(V& v) {
        v.Field("_worldUIOffset", _worldUIOffset);
        v.Field("_playerPointOffset", _playerPointOffset);
    }

    glm::vec3 LocalWorldUIOffset() const { return _worldUIOffset; }
    glm::vec3 LocalPlayerPointOffset() const { return _playerPointOffset; }

private:
    glm::vec3 _worldUIOffset{0.0f, 0.0f, -1.0f};
    glm::vec3 _playerPointOffset{-1.0f, 0.0f, 0.0f};
};

}  // namespace Tessel::Pellow::View
