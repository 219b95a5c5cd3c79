// The scene view of an exchanger building: where its label sits, where the player stands to trade
// and where traded items leave and arrive, all in the building's local space.
#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace Tessel::Pellow::Systems {
class BattleState;
}  // namespace Tessel::Pellow::Systems

namespace Tessel::Pellow::View {

class ExchangerView : public Engine::Component {
public:
    template <class V>
    void Reflect(V& v) {
        v.Field("_worldUIOffset", _worldUIOffset);
        v.Field("_playerPointOffset", _playerPointOffset);
        v.Field("_itemSpawnOffset", _itemSpawnOffset);
        v.Field("_receiveScale", _receiveScale);
    }

    // Called once when the building is placed. Kinds with moving parts hook in here; the plain
    // building has nothing to set up.
    virtual void Init(Systems::BattleState& state);

    glm::vec3 LocalWorldUIOffset() const { return _worldUIOffset; }
    // Only x and z count: trading is decided on the ground plane.
    glm::vec3 LocalPlayerPointOffset() const { return _playerPointOffset; }
    glm::vec3 LocalItemSpawnOffset() const { return _itemSpawnOffset; }
    float ReceiveScale() const { return _receiveScale; }

private:
    glm::vec3 _worldUIOffset{0.0f, 0.0f, -1.0f};
    glm::vec3 _playerPointOffset{-1.0f, 0.0f, 0.0f};
    glm::vec3 _itemSpawnOffset{0.0f};
    float _receiveScale = 0.0f;
};

}  // namespace Tessel::Pellow::View
