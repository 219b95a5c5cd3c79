/*
 * Checks the player's visible side: the stack of items in the bag, hiding and showing, the
 * animator's parameters and the mounted gun. The bag works as a stack whose newest item leaves
 * first, while slot positions are computed from the slot number alone. Equipping hands the gun
 * over to the view, which from then on routes shot data and flame switching to it.
 */
#include "game/view/PlayerViewBase.h"

#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>

#include "engine/anim/Animator.h"
#include "engine/scene/Scene.h"
#include "tests/game/view/ViewTestSupport.h"

namespace Tessel::Pellow::View {
namespace {

using Testing::ViewScene;

constexpr const char* PlayerJson = R"({
  "name": "Player",
  "components": [{"type": "PlayerViewBase", "_animator": "Figure", "_bagStart": [0.1, 1.0, -0.5],
                  "_bagItemOffset": [0.4, 0.3], "_bagRoot": "BagRoot", "_weaponRoot": "Figure/WeaponRoot"}],
  "children": [
    {"name": "Figure", "components": [{"type": "Animator"}],
     "children": [{"name": "WeaponRoot", "position": [0.3, 0.8, 0.2]}]},
    {"name": "BagRoot", "position": [0, 0.7, -0.4]}
  ]
})";

// The emitter is a sibling of Aim here, so its local position is measured from the gun. The offset
// and rotation offset describe how the gun sits on the weapon root.
constexpr const char* GunJson = R"({
  "name": "Gun",
  "components": [{"type": "GunView", "_offset": [0, 0, 0.1], "_rotationOffset": [0, 90, 0],
                  "_container": "Flame", "_emitters": ["Emitter"], "_aim": "Aim"}],
  "children": [
    {"name": "Aim", "position": [0, 0, 0.5], "rotation": [90, 0, 0]},
    {"name": "Emitter", "position": [0, 0, 0.5]},
    {"name": "Flame", "components": [{"type": "FluidFlame"}]}
  ]
})";

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, 1e-5f)))
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

// The column is the slot's parity and the row is the slot divided by two. Slot 5 lies half a
// spacing to the right in row 2: x = 0.1 + 0.5 * 0.4 = 0.3 and y = 1.0 + 2 * 0.3 = 1.6.
TEST(PlayerViewBase, BagSlotsAlternateColumnsAndClimbEveryTwoSlots) {
    ViewScene s;
    PlayerViewBase& view = s.Spawn<PlayerViewBase>("Player", PlayerJson);
    struct Slot {
        int Id;
        float Column;  // in column spacings
        int Row;
    };
    const Slot slots[] = {{0, -0.5f, 0}, {1, 0.5f, 0},  {2, -0.5f, 1},
                          {3, 0.5f, 1},  {4, -0.5f, 2}, {5, 0.5f, 2}};
    for (const Slot& slot : slots) {
        SCOPED_TRACE(slot.Id);
        ExpectNear(view.BagItemPosition(slot.Id), {0.1f + slot.Column * 0.4f, 1.0f + 0.3f * slot.Row, -0.5f});
    }
}

TEST(PlayerViewBase, ARowLimitStopsThePicturedStackAtItsTopRow) {
    ViewScene s;
    PlayerViewBase& view = s.Spawn<PlayerViewBase>("Player", R"({
      "name": "Player",
      "components": [{"type": "PlayerViewBase", "_bagStart": [0.1, 1.0, -0.5], "_bagItemOffset": [0.4, 0.3],
                      "_bagMaxRows": 3}]
    })");
    // With three rows the highest row index is 2. Slot 94 would be in row 47 but is held at row 2,
    // and its even number still puts it in the left column. Slots beyond the limit thus share the
    // top row's two places.
    const struct {
        int Id;
        float Column;
        int Row;
    } slots[] = {{3, 0.5f, 1}, {4, -0.5f, 2}, {5, 0.5f, 2}, {6, -0.5f, 2}, {7, 0.5f, 2}, {94, -0.5f, 2}};
    for (const auto& slot : slots) {
        SCOPED_TRACE(slot.Id);
        ExpectNear(view.BagItemPosition(slot.Id), {0.1f + slot.Column * 0.4f, 1.0f + 0.3f * slot.Row, -0.5f});
    }
}

TEST(PlayerViewBase, HidingHidesTheBagTheFigureAndEveryGemInTheBag) {
    ViewScene s;
    PlayerViewBase& view = s.Spawn<PlayerViewBase>("Player", PlayerJson);
    view.Init(70);
    std::vector<Engine::GameObject*> gems;
    for (int i = 0; i < 3; ++i) {
        // The gems are children of the view and not of the bag root. Switching off the bag root
        // would leave them visible, so Hide has to switch each held item itself.
        gems.push_back(&s.Scene.CreateGameObject("Gem", &view.GetTransform()));
        view.PushBagItem(&gems.back()->GetTransform());
    }
    Engine::GameObject& figure = view.GetAnimator()->GetGameObject();
    Engine::GameObject& bag = view.BagRoot()->GetGameObject();

    view.Hide();
    EXPECT_FALSE(figure.ActiveSelf());
    EXPECT_FALSE(bag.ActiveSelf());
    for (Engine::GameObject* gem : gems)
        EXPECT_FALSE(gem->ActiveSelf());
    EXPECT_TRUE(view.GetGameObject().ActiveSelf()) << "the view itself keeps following the player";

    view.Show();
    // Checked in the hierarchy, so a parent left inactive would also fail, not only the object's
    // own flag.
    EXPECT_TRUE(figure.ActiveInHierarchy());
    EXPECT_TRUE(bag.ActiveInHierarchy());
    for (Engine::GameObject* gem : gems)
        EXPECT_TRUE(gem->ActiveInHierarchy());
}

TEST(PlayerViewBase, BagHandsOutItsNewestItemFirst) {
    ViewScene s;
    PlayerViewBase& view = s.Spawn<PlayerViewBase>("Player", PlayerJson);
    view.Init(2);
    view.GetTransform().SetPosition({5, 0, 5});
    EXPECT_EQ(view.GetBagItem(), nullptr) << "an empty bag has nothing to give";
    // With no items, the last bag position falls back to the view's own position.
    ExpectNear(view.LastBagPosition(), {5, 0, 5});

    Engine::Transform* items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = &s.Scene.CreateGameObject("Gem").GetTransform();
        items[i]->SetPosition({static_cast<float>(i), 1, 0});
        view.PushBagItem(items[i]);  // the third grows the bag past its initial room
    }
    ExpectNear(view.LastBagPosition(), {2, 1, 0});
    // Taking an item removes it: the two older ones keep their order, and the last position moves
    // back to the item at (1, 1, 0).
    EXPECT_EQ(view.GetBagItem(), items[2]);
    EXPECT_EQ(view.Bag()[0], items[0]);
    EXPECT_EQ(view.Bag()[1], items[1]);
    ExpectNear(view.LastBagPosition(), {1, 1, 0});
    EXPECT_EQ(view.Bag().Length(), 2);
}

TEST(PlayerViewBase, RefreshDrivesTheAnimatorAndPlacesTheView) {
    ViewScene s;
    PlayerViewBase& view = s.Spawn<PlayerViewBase>("Player", PlayerJson);
    const glm::quat facing = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    view.Refresh({1, 0, 2}, facing, 0.6f);
    view.SetupInteract(true);
    // No gun has been equipped in this test, so the flag must reach the animator without one.
    view.SetupFlame(true);

    Engine::Animator& animator = *view.GetAnimator();
    EXPECT_FLOAT_EQ(animator.GetFloat(PlayerViewBase::AnimatorProperties::Velocity), 0.6f);
    EXPECT_TRUE(animator.GetBool(PlayerViewBase::AnimatorProperties::Interact));
    EXPECT_TRUE(animator.GetBool(PlayerViewBase::AnimatorProperties::FlameOn));
    ExpectNear(view.GetTransform().Position(), {1, 0, 2});
    // The dot product of two unit quaternions is 1 or -1 when they describe the same rotation,
    // hence the absolute value.
    EXPECT_NEAR(glm::abs(glm::dot(view.GetTransform().Rotation(), facing)), 1.0f, 1e-6f);
}

TEST(PlayerViewBase, EquipReplacesTheGunAndMountsItOnTheWeaponRoot) {
    ViewScene s;
    PlayerViewBase& view = s.Spawn<PlayerViewBase>("Player", PlayerJson);
    Engine::GameObject* gunTemplate = s.Template("Gun", GunJson);
    ASSERT_NE(gunTemplate, nullptr);

    GunView& first = *s.Scene.Instantiate(*gunTemplate).GetComponent<GunView>();
    // Init records the emitter positions, which the flame checks at the end need for parking and
    // restoring.
    first.Init(nullptr);
    view.Equip(&first);
    // The reference is kept because it turns false once its target is destroyed, whereas a plain
    // C++ reference to the old gun could not be tested.
    const Engine::Ref<GunView> firstRef(first);
    GunView& second = *s.Scene.Instantiate(*gunTemplate).GetComponent<GunView>();
    second.Init(nullptr);
    view.Equip(&second);

    EXPECT_FALSE(firstRef) << "the previous gun is destroyed";
    EXPECT_EQ(view.ActiveGun(), &second);
    // The gun becomes a child of the weapon root, so the offsets checked next are local to that
    // root and follow the figure.
    EXPECT_EQ(second.GetTransform().Parent(), view.WeaponRoot());
    ExpectNear(second.GetTransform().LocalPosition(), {0, 0, 0.1f});
    // Turned a quarter about y, the gun's forward is the weapon root's right.
    ExpectNear(second.GetTransform().LocalRotation() * glm::vec3(0, 0, 1), {1, 0, 0});

    // Shot data and the flame go to the equipped gun.
    const auto [position, direction] = view.ShootData();
    ExpectNear(position, second.Aim()->Position());
    // Aim is turned 90 degrees about x, which takes its up axis to the gun's forward, so the shot
    // leaves along the barrel.
    ExpectNear(direction, second.Aim()->Up());
    view.SetupFlame(false);
    // Parking adds a large lift along y, while the authored height is 0, so any height above 50
    // shows that the emitter was moved away.
    EXPECT_GT(second.Emitters()[0]->LocalPosition().y, 50.0f);
    view.SetupFlame(true);
    ExpectNear(second.Emitters()[0]->LocalPosition(), {0, 0, 0.5f});
}

}  // namespace
}  // namespace Tessel::Pellow::View
