// The player's figure in the world: its animator, the equipped gun under the weapon root, and the
// bag of gem objects stacked on its back in two columns. The simulation moves the player; this view
// only follows (the world sync calls Refresh every frame) and holds the objects the flights hand it.
#pragma once

#include <utility>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/anim/Animator.h"
#include "engine/jobs/JobList.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TransformBatch.h"
#include "game/view/GunView.h"

namespace Tessel::Pellow::View {

class PlayerViewBase : public Engine::Component {
public:
    // The animator parameters the figure's animator offers, hashed once.
    struct AnimatorProperties {
        static constexpr int Velocity = Engine::Animator::StringToHash("Velocity");
        static constexpr int Interact = Engine::Animator::StringToHash("Interact");
        static constexpr int FlameOn = Engine::Animator::StringToHash("FlameOn");
    };

    template <class V>
    void Reflect(V& v) {
        v.Field("_animator", _animator);
        v.Field("_bagStart", _bagStart);
        v.Field("_bagItemOffset", _bagItemOffset);
        v.Field("_bagMaxRows", _bagMaxRows);
        v.Field("_bagRoot", _bagRoot);
        v.Field("_weaponRoot", _weaponRoot);
        v.Field("_bagStayData", _bagStayData);
        v.Field("_bagHideData", _bagHideData);
        v.Field("_bagAnimationDuration", _bagAnimationDuration);
    }

    // Creates the bag with room for `bagCapacity` objects (it grows past that on its own).
    void Init(int bagCapacity);
    void ResizeBag(int bagCapacity);

    void Refresh(glm::vec3 position, glm::quat rotation, float velocity);
    void SetupInteract(bool interact);
    // The aiming pose, and the gun's flame with it.
    void SetupFlame(bool on);

    void Hide() { SwitchVisibility(false); }
    void Show() { SwitchVisibility(true); }
    // The bag's gems are children of the view, not of the bag object, so they are switched one by one.
    void SwitchVisibility(bool visible);

    // Local position of bag slot `id`: left and right column alternately, one row up every two slots.
    // With a row limit the pictured stack stops growing there: higher slots rest on the top row, and
    // the HUD's count tells how many the bag holds.
    glm::vec3 BagItemPosition(int id) const;
    void PushBagItem(Engine::Transform* item);
    // Takes the object of the highest slot (the newest); nullptr when empty.
    Engine::Transform* GetBagItem();
    // World position of the newest object in the bag, or of the view when the bag is empty.
    glm::vec3 LastBagPosition() const;

    std::pair<glm::vec3, glm::vec3> ShootData() const;
    void FillFireData(Engine::JobList<glm::vec3>& positions, Engine::JobList<glm::vec3>& directions);
    // Replaces the equipped gun (the old one is destroyed) and mounts `gun` on the weapon root.
    void Equip(GunView* gun);

    Engine::Transform* BagRoot() const { return _bagRoot.Get(); }
    glm::vec4 BagStayData() const { return _bagStayData; }
    glm::vec4 BagHideData() const { return _bagHideData; }
    float BagAnimationDuration() const { return _bagAnimationDuration; }
    Engine::Animator* GetAnimator() const { return _animator.Get(); }
    Engine::Transform* WeaponRoot() const { return _weaponRoot.Get(); }
    GunView* ActiveGun() const { return _activeGun.Get(); }
    const Engine::TransformBatch& Bag() const { return _bag; }

protected:
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Animator> _animator;
    glm::vec3 _bagStart{0.0f};
    glm::vec2 _bagItemOffset{0.0f};
    int _bagMaxRows = 0;  // rows of the pictured stack; 0 lets it grow without end
    Engine::Ref<Engine::Transform> _bagRoot;
    Engine::Ref<Engine::Transform> _weaponRoot;
    glm::vec4 _bagStayData{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 _bagHideData{0.0f};
    float _bagAnimationDuration = 0.0f;
    Engine::Ref<GunView> _activeGun;
    Engine::TransformBatch _bag;
};

}  // namespace Tessel::Pellow::View
