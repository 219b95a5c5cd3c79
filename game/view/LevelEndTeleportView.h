// The level-end teleport: the four key slots around it (slot i is slot 0 turned i quarter turns about
// the vertical axis) and the delivered keys it holds until the level is torn down.
#pragma once

#include <utility>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TransformBatch.h"

namespace Tessel::Pellow::View {

class LevelEndTeleportView : public Engine::Component {
public:
    static constexpr int KeyCapacity = 5;

    template <class V>
    void Reflect(V& v) {
        v.Field("_keyPosition", _keyPosition);
        v.Field("_keyRotation", _keyRotation);
    }

    // Creates the key holder (level building does the same through HoldedKeys()).
    void Init();
    // World position and rotation of key slot `id`.
    std::pair<glm::vec3, glm::quat> GeneratePositionAndRotation(int id) const;
    void PushKey(Engine::Transform* key);
    // Hands every held key back to the teleport-key pool, newest first, switched off. A key the pool
    // cannot take is destroyed instead of being left standing in the world. The holder is emptied,
    // so a second call cannot hand the same key out twice.
    void ReleaseKeys();

    glm::vec3 KeyPosition() const { return _keyPosition; }
    glm::vec3 KeyRotation() const { return _keyRotation; }
    Engine::TransformBatch& HoldedKeys() { return _holdedKeys; }
    const Engine::TransformBatch& HoldedKeys() const { return _holdedKeys; }

protected:
    void OnDestroy() override;

private:
    glm::vec3 _keyPosition{0.0f};
    glm::vec3 _keyRotation{0.0f};
    Engine::TransformBatch _holdedKeys;
};

}  // namespace Tessel::Pellow::View
