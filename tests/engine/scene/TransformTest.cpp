/*
 * Checks the arithmetic and the tree rules of Transform: conversion between local and world space,
 * directions, reparenting, cached matrices, lookups and sibling order. Objects are made through a
 * Scene local to each test, and expected values are worked out by hand from quarter turns and
 * simple scales. Vectors are compared with a small tolerance, and rotations in a way that ignores
 * the sign of the quaternion.
 */
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/base/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Scene.h"

namespace Engine {
namespace {

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// q and -q describe the same rotation, so the dot product may be 1 or -1. The absolute value
// accepts both.
void ExpectSameRotation(glm::quat a, glm::quat b) {
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f);
}

TEST(TransformTest, WorldAndLocalAgreeUnderRotatedScaledParents) {
    Scene scene;
    // One parent placement and one child offset, with the world position that follows from them.
    struct Case {
        glm::vec3 parentPosition;
        glm::vec3 parentEuler;
        glm::vec3 parentScale;
        glm::vec3 childLocal;
        glm::vec3 expectedWorld;
    };
    // Yaw +90 turns +z into +x in this left-handed world (and +x into -z).
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
        {{10, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {11, 0, 0}},
        {{10, 0, 0}, {0, 90, 0}, {1, 1, 1}, {1, 0, 0}, {10, 0, -1}},
        {{0, 5, 0}, {0, 90, 0}, {2, 2, 2}, {0, 0, 1}, {2, 5, 0}},
        {{0, 0, 0}, {0, 0, 0}, {2, 3, 4}, {1, 1, 1}, {2, 3, 4}},
        {{1, 1, 1}, {90, 0, 0}, {1, 1, 1}, {0, 0, 1}, {1, 0, 1}},  // pitch +90 turns +z down
    };
    for (const Case& c : cases) {
        GameObject& parent = scene.CreateGameObject("Parent");
        GameObject& child = scene.CreateGameObject("Child", &parent.GetTransform());
        Transform& p = parent.GetTransform();
        Transform& t = child.GetTransform();
        p.SetLocalPosition(c.parentPosition);
        p.SetLocalEulerAngles(c.parentEuler);
        p.SetLocalScale(c.parentScale);
        t.SetLocalPosition(c.childLocal);

        ExpectNear(t.Position(), c.expectedWorld);
        ExpectNear(p.TransformPoint(c.childLocal), c.expectedWorld);
        ExpectNear(p.InverseTransformPoint(c.expectedWorld), c.childLocal);
        // A transform's own world position is the origin of its local space.
        ExpectNear(glm::vec3(t.WorldToLocalMatrix() * glm::vec4(t.Position(), 1)), {0, 0, 0});

        // Writing the world position back through the parent gives the same local position.
        t.SetLocalPosition({0, 0, 0});
        t.SetPosition(c.expectedWorld);
        ExpectNear(t.LocalPosition(), c.childLocal);
        scene.Destroy(&parent);
    }
}

// Separates three conversions: a direction is only rotated, a vector is rotated and scaled, and
// the axes keep unit length under a scaled parent.
TEST(TransformTest, DirectionsFollowWorldRotationWithoutScale) {
    Scene scene;
    GameObject& parent = scene.CreateGameObject("Parent");
    GameObject& child = scene.CreateGameObject("Child", &parent.GetTransform());
    parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent.GetTransform().SetLocalScale({3, 3, 3});
    child.GetTransform().SetLocalEulerAngles({0, 90, 0});
    Transform& t = child.GetTransform();
    ExpectNear(t.Forward(), {0, 0, -1});  // two quarter turns
    ExpectNear(t.Right(), {-1, 0, 0});
    ExpectNear(t.Up(), {0, 1, 0});
    // The length stays 2 despite the parent's scale of 3, while TransformVector below turns length
    // 1 into 3.
    ExpectNear(t.TransformDirection({0, 0, 2}), {0, 0, -2});
    ExpectNear(t.TransformVector({0, 0, 1}), {0, 0, -3});
    ExpectNear(t.InverseTransformDirection(t.TransformDirection({1, 2, 3})), {1, 2, 3});
    ExpectNear(t.LossyScale(), {3, 3, 3});
}

TEST(TransformTest, SetParentKeepsWorldOrLocalPlacement) {
    Scene scene;
    GameObject& parent = scene.CreateGameObject("Parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});

    GameObject& stays = scene.CreateGameObject("Stays");
    stays.GetTransform().SetPositionAndRotation({1, 2, 3}, Math::EulerToQuaternion({0, 30, 0}));
    // Keeping the world placement means the local values must make up for the parent. Its scale of
    // 2 is balanced by a local scale of 0.5.
    stays.GetTransform().SetParent(&parent.GetTransform(), true);
    ExpectNear(stays.GetTransform().Position(), {1, 2, 3});
    ExpectSameRotation(stays.GetTransform().Rotation(), Math::EulerToQuaternion({0, 30, 0}));
    ExpectNear(stays.GetTransform().LossyScale(), {1, 1, 1});
    ExpectNear(stays.GetTransform().LocalScale(), {0.5f, 0.5f, 0.5f});

    GameObject& moves = scene.CreateGameObject("Moves");
    moves.GetTransform().SetLocalPosition({0, 0, 1});
    // Keeping the local values lets the object jump in the world: (0, 0, 1) is scaled to (0, 0,
    // 2), turned to (2, 0, 0) and moved by 10 to (12, 0, 0).
    moves.GetTransform().SetParent(&parent.GetTransform(), false);
    ExpectNear(moves.GetTransform().LocalPosition(), {0, 0, 1});
    ExpectNear(moves.GetTransform().Position(), {12, 0, 0});

    // And back to the root, keeping the world placement.
    moves.GetTransform().SetParent(nullptr);
    ExpectNear(moves.GetTransform().LocalPosition(), {12, 0, 0});
    EXPECT_EQ(moves.GetTransform().Parent(), nullptr);
}

TEST(TransformTest, MovingAParentMovesItsSubtree) {
    // The world matrix is cached; a change high up must reach every descendant.
    Scene scene;
    GameObject& a = scene.CreateGameObject("A");
    GameObject& b = scene.CreateGameObject("B", &a.GetTransform());
    GameObject& c = scene.CreateGameObject("C", &b.GetTransform());
    c.GetTransform().SetLocalPosition({0, 0, 1});
    // This read is needed: without filled caches the later reads would compute everything afresh
    // and prove nothing about stale ones.
    ExpectNear(c.GetTransform().Position(), {0, 0, 1});  // caches filled
    a.GetTransform().SetLocalPosition({5, 0, 0});
    ExpectNear(c.GetTransform().Position(), {5, 0, 1});
    b.GetTransform().SetLocalEulerAngles({0, 90, 0});
    // The yaw on B turns C's offset (0, 0, 1) into (1, 0, 0), and A adds 5.
    ExpectNear(c.GetTransform().Position(), {6, 0, 0});
}

TEST(TransformTest, HierarchyQueries) {
    Scene scene;
    GameObject& root = scene.CreateGameObject("Root");
    GameObject& body = scene.CreateGameObject("Body", &root.GetTransform());
    GameObject& weapon = scene.CreateGameObject("WeaponRoot", &body.GetTransform());
    GameObject& bag = scene.CreateGameObject("Bag", &body.GetTransform());
    Transform& r = root.GetTransform();

    EXPECT_EQ(r.Find("Body/WeaponRoot"), &weapon.GetTransform());
    EXPECT_EQ(r.Find("Body/Bag"), &bag.GetTransform());
    EXPECT_EQ(r.Find("Body/Missing"), nullptr);
    EXPECT_EQ(r.Find("WeaponRoot"), nullptr);  // only direct children at each step
    EXPECT_EQ(r.Find(""), &r);
    EXPECT_EQ(&weapon.GetTransform().Root(), &r);
    EXPECT_TRUE(bag.GetTransform().IsChildOf(r));

    Transform& b = body.GetTransform();
    EXPECT_EQ(b.ChildCount(), 2);
    EXPECT_EQ(bag.GetTransform().GetSiblingIndex(), 1);
    // Moves the bag ahead of the weapon without changing the number of children.
    bag.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(b.GetChild(0), &bag.GetTransform());
    EXPECT_EQ(b.GetChild(1), &weapon.GetTransform());
    // An index past the last child gives nullptr, so callers can test the result.
    EXPECT_EQ(b.GetChild(2), nullptr);
}

// Accepting the call would make A and B each other's parent, and a walk up to the root would never
// end. The call is refused as a whole, so both links stay as they were.
TEST(TransformTest, ReparentingUnderOwnDescendantIsRefused) {
    Scene scene;
    GameObject& a = scene.CreateGameObject("A");
    GameObject& b = scene.CreateGameObject("B", &a.GetTransform());
    // Must exist before the call below, since the refusal shows itself as a log message.
    LogCapture log;
    a.GetTransform().SetParent(&b.GetTransform());
    EXPECT_EQ(a.GetTransform().Parent(), nullptr);
    EXPECT_EQ(b.GetTransform().Parent(), &a.GetTransform());
    EXPECT_EQ(log.Count("cannot become its own ancestor"), 1);
}

}  // namespace
}  // namespace Engine
