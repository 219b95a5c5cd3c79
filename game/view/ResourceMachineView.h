// The scene view of a resource machine: its label, the player's point, its loot point and where
// items go in and come out, in the machine's local space. No level places a machine.
#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace Tessel::Pellow::View {

class ResourceMachineView : public Engine::Component {
public:
    template <class V>
    void Reflect(V& v) {
        v.Field("_worldUIOffset", _worldUIOffset);
        v.Field("_playerPointOffset", _playerPointOffset);
        v.Field("_lootPointOffset", _lootPointOffset);
        v.Field("_itemReceiveOffset", _itemReceiveOffset);
        v.Field("_itemOutputOffset", _itemOutputOffset);
        v.Field("_receiveScale", _receiveScale);
    }

    glm::vec3 LocalWorldUIOffset() const { return _worldUIOffset; }
    glm::vec3 LocalPlayerPointOffset() const { return _playerPointOffset; }
    glm::vec3 LocalLootPointOffset() const { return _lootPointOffset; }
    // Flights into the machine land where it receives items.
    glm::vec3 LocalItemSpawnOffset() const { return _itemReceiveOffset; }
    glm::vec3 LocalItemOutputOffset() const { return _itemOutputOffset; }
    float ReceiveScale() const { return _receiveScale; }

private:
    glm::vec3 _worldUIOffset{0.0f, 0.0f, -1.0f};
    glm::vec3 _playerPointOffset{-1.0f, 0.0f, 0.0f};
    glm::vec3 _lootPointOffset{0.0f, 0.0f, 1.0f};
    glm::vec3 _itemReceiveOffset{0.0f};
    glm::vec3 _itemOutputOffset{0.0f};
    float _receiveScale = 0.0f;
};

}  // namespace Tessel::Pellow::View
