/*
 * Computes the key slots and keeps the delivered keys in a batch from PushKey until ReleaseKeys
 * empties it. The batch has to be created, by Init or through HoldedKeys(), before the first push.
 */
#include "game/view/LevelEndTeleportView.h"

#include "core/pools/PoolFactory.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/systems/pools/PoolKeys.h"

namespace Tessel::Pellow::View {

void LevelEndTeleportView::Init() {
    _holdedKeys.Dispose();
    _holdedKeys = Engine::TransformBatch(KeyCapacity);
}

std::pair<glm::vec3, glm::quat> LevelEndTeleportView::GeneratePositionAndRotation(int id) const {
    // With _keyPosition (0, 0, 2), slot 1 lies at (2, 0, 0) from the teleport and slot 4 falls on
    // slot 0 again. Only the teleport's position enters, not its own rotation.
    const glm::quat turn = Engine::Math::AngleAxis(static_cast<float>(id) * 90.0f, {0.0f, 1.0f, 0.0f});
    const glm::vec3 position = GetTransform().Position() + turn * _keyPosition;
    const glm::quat rotation = turn * Engine::Math::EulerToQuaternion(_keyRotation);
    return {position, rotation};
}

void LevelEndTeleportView::PushKey(Engine::Transform* key) {
    _holdedKeys.Add(key);
}

void LevelEndTeleportView::ReleaseKeys() {
    // A teleport whose holder was never created has nothing to hand back.
    if (!_holdedKeys.IsCreated()) return;
    for (int i = _holdedKeys.Length() - 1; i >= 0; --i) {
        Engine::Transform* key = _holdedKeys[i];
        if (key == nullptr) continue;
        Engine::GameObject& object = key->GetGameObject();
        // Switched off before the push, so the pool receives the key already inactive.
        object.SetActive(false);
        if (!Corvane::Core::PoolFactory::Impostor::Push<Systems::LevelEndKeyGemRoot>(key))
            object.GetScene().Destroy(&object);
    }
    _holdedKeys.Clear();
}

void LevelEndTeleportView::OnDestroy() {
    _holdedKeys.Dispose();
}

}  // namespace Tessel::Pellow::View
