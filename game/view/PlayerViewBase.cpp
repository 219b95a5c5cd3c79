#include "game/view/PlayerViewBase.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Tessel::Pellow::View {

void PlayerViewBase::Init(int bagCapacity) {
    // A second Init must not leak the first bag's storage.
    _bag.Dispose();
    _bag = Engine::TransformBatch(bagCapacity);
    // Landed gems become the figure's children: room for a full bag, so a landing never allocates.
    GetTransform().ReserveChildren(GetTransform().ChildCount() + bagCapacity);
}

void PlayerViewBase::ResizeBag(int) {}

void PlayerViewBase::Refresh(glm::vec3 position, glm::quat rotation, float velocity) {
    if (Engine::Animator* animator = _animator.Get())
        animator->SetFloat(AnimatorProperties::Velocity, velocity);
    GetTransform().SetPositionAndRotation(position, rotation);
}

void PlayerViewBase::SetupInteract(bool interact) {
    if (Engine::Animator* animator = _animator.Get())
        animator->SetBool(AnimatorProperties::Interact, interact);
}

void PlayerViewBase::SetupFlame(bool on) {
    if (Engine::Animator* animator = _animator.Get()) animator->SetBool(AnimatorProperties::FlameOn, on);
    if (GunView* gun = _activeGun.Get()) gun->SwitchState(on);
}

void PlayerViewBase::SwitchVisibility(bool visible) {
    if (Engine::Transform* bagRoot = _bagRoot.Get()) bagRoot->GetGameObject().SetActive(visible);
    if (Engine::Animator* animator = _animator.Get()) animator->GetGameObject().SetActive(visible);
    for (int i = 0; i < _bag.Length(); ++i)
        if (Engine::Transform* item = _bag[i]) item->GetGameObject().SetActive(visible);
}

glm::vec3 PlayerViewBase::BagItemPosition(int id) const {
    const float column = static_cast<float>(id % 2) - 0.5f;
    const int rows = _bagMaxRows > 0 ? std::min(id / 2, _bagMaxRows - 1) : id / 2;
    const float row = static_cast<float>(rows);
    return {_bagStart.x + column * _bagItemOffset.x, _bagStart.y + _bagItemOffset.y * row, _bagStart.z};
}

void PlayerViewBase::PushBagItem(Engine::Transform* item) {
    _bag.Add(item);
}

Engine::Transform* PlayerViewBase::GetBagItem() {
    const int count = _bag.Length();
    if (count == 0) return nullptr;
    // The simulation takes gems off the end of its bag, so the view gives up its highest slot: the
    // objects left keep slots 0..n-1 and the next fill lands on free slots.
    Engine::Transform* item = _bag[count - 1];
    _bag.RemoveAtSwapBack(count - 1);
    return item;
}

glm::vec3 PlayerViewBase::LastBagPosition() const {
    const int count = _bag.Length();
    if (count > 0)
        if (const Engine::Transform* last = _bag[count - 1]) return last->Position();
    return GetTransform().Position();
}

std::pair<glm::vec3, glm::vec3> PlayerViewBase::ShootData() const {
    if (const GunView* gun = _activeGun.Get()) return gun->ShootData();
    // Unarmed, the fire line starts at the figure and points up, where it melts nothing.
    const Engine::Transform& transform = GetTransform();
    return {transform.Position(), transform.Up()};
}

void PlayerViewBase::FillFireData(Engine::JobList<glm::vec3>& positions,
                                  Engine::JobList<glm::vec3>& directions) {
    if (GunView* gun = _activeGun.Get()) gun->FillFireData(positions, directions);
}

void PlayerViewBase::Equip(GunView* gun) {
    GunView* previous = _activeGun.Get();
    if (previous != nullptr && previous != gun)
        previous->GetGameObject().GetScene().Destroy(&previous->GetGameObject());
    _activeGun = Engine::Ref<GunView>(gun);
    if (gun != nullptr) gun->Setup(_weaponRoot.Get());
}

void PlayerViewBase::OnDestroy() {
    _bag.Dispose();
}

}  // namespace Tessel::Pellow::View
