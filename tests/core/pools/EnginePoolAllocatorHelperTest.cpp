/*
 * Tests pools that hand out copies of a bound template and take them back for reuse. A take
 * returns a pooled object that is still alive or else copies the template, and yields none when
 * there is no template. The allocators are reached through static members, so the fixture binds
 * them again for each test's own scene.
 */
#include "core/pools/EnginePoolAllocatorHelper.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "core/pools/IEngineAllocatorCallback.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using Corvane::Core::EnginePoolAllocator;
using Corvane::Core::EnginePoolAllocatorHelper;
using Corvane::Core::EnginePoolImpostorAllocator;
using Corvane::Core::PoolFactory;
using Engine::Ref;
using Engine::Transform;

namespace {
// Empty tags that are never instantiated; they only separate impostor pools that hold the same
// item type, Transform.
struct SparkMarker {};
struct EmberMarker {};

// Counts its first-spawn calls and records whether the object was active at that moment, so a test
// can check the order of notification and deactivation afterwards.
class Spark : public Engine::Component, public Corvane::Core::IEngineAllocatorCallback {
public:
    void OnEntirelyFirstSpawn() override {
        ++FirstSpawns;
        ActiveAtFirstSpawn = GetGameObject().ActiveSelf();
    }
    int FirstSpawns = 0;
    bool ActiveAtFirstSpawn = false;
};

class EnginePools : public ::testing::Test {
protected:
    EnginePools() {
        Engine::GameObject& templ = _scene.CreateTemplate("Spark");
        templ.GetTransform().SetPosition({1.f, 2.f, 3.f});
        templ.GetTransform().SetLocalScale({2.f, 2.f, 2.f});
        _model = &templ.AddComponent<Spark>();
        EnginePoolAllocator<Spark>::Bind(_model);
        EnginePoolImpostorAllocator<SparkMarker, Transform>::Bind(&templ.GetTransform());
        // This pool is left without a model on purpose, to reach the path where nothing can be
        // copied.
        EnginePoolImpostorAllocator<EmberMarker, Transform>::Bind(nullptr);
    }
    // The pools outlive the fixture, so the copies made in this scene are destroyed here along
    // with the template.
    ~EnginePools() override { _scene.Clear(); }

    Engine::Scene _scene;
    Spark* _model = nullptr;
};
}  // namespace

TEST_F(EnginePools, FirstTakeMakesADeactivatedUnparentedCopy) {
    const Ref<Spark> spark = EnginePoolAllocatorHelper::NextOrNew(EnginePoolAllocator<Spark>::Default);
    ASSERT_TRUE(spark);
    EXPECT_NE(spark.Get(), _model);
    EXPECT_FALSE(spark->GetGameObject().IsTemplate());
    EXPECT_FALSE(spark->GetGameObject().ActiveSelf());
    EXPECT_EQ(spark->GetTransform().Parent(), nullptr);
    EXPECT_EQ(spark->GetTransform().Position(), glm::vec3(1.f, 2.f, 3.f));
    EXPECT_EQ(spark->FirstSpawns, 1);
    EXPECT_TRUE(spark->ActiveAtFirstSpawn);  // told before it is hidden
    EXPECT_EQ(_model->FirstSpawns, 0);
}

TEST_F(EnginePools, ReturnedObjectComesBackWithoutAnotherFirstSpawn) {
    const Ref<Spark> first = EnginePoolAllocatorHelper::NextOrNew(EnginePoolAllocator<Spark>::Default);
    ASSERT_TRUE(PoolFactory::Push(first.Get()));
    const Ref<Spark> again = EnginePoolAllocatorHelper::NextOrNew(EnginePoolAllocator<Spark>::Default);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->FirstSpawns, 1);
    // The count shows that the second take reused the object instead of copying the template
    // again.
    EXPECT_EQ(_scene.ObjectCount(), 2);  // the template and one copy
}

TEST_F(EnginePools, DestroyedPooledObjectsAreNeverHandedOut) {
    using Allocator = EnginePoolImpostorAllocator<SparkMarker, Transform>;
    const Ref<Transform> kept = EnginePoolAllocatorHelper::NextOrNew(Allocator::Default);
    const Ref<Transform> doomed = EnginePoolAllocatorHelper::NextOrNew(Allocator::Default);
    // Both copies are in the pool when one is destroyed. The next take must return the survivor,
    // neither the dead one nor a fresh copy.
    ASSERT_TRUE(PoolFactory::Impostor::Push<SparkMarker>(kept.Get()));
    ASSERT_TRUE(PoolFactory::Impostor::Push<SparkMarker>(doomed.Get()));
    _scene.Destroy(&doomed->GetGameObject());
    EXPECT_EQ(EnginePoolAllocatorHelper::NextOrNew(Allocator::Default), kept);
    EXPECT_FALSE(PoolFactory::Impostor::Push<SparkMarker>(doomed));

    // With the template gone too there is nothing to copy: none, and the log says why.
    _scene.Destroy(&_model->GetGameObject());
    // Capturing has to begin before the two failing takes. One finds its template destroyed, the
    // other was bound to null, and each logs the message once.
    Engine::LogCapture log;
    EXPECT_FALSE(EnginePoolAllocatorHelper::NextOrNew(Allocator::Default));
    EXPECT_FALSE(
        EnginePoolAllocatorHelper::NextOrNew(EnginePoolImpostorAllocator<EmberMarker, Transform>::Default));
    EXPECT_EQ(log.Count("no model"), 2);
}

TEST_F(EnginePools, ResetRestoresTheTemplateScaleAndRotation) {
    using Allocator = EnginePoolImpostorAllocator<SparkMarker, Transform>;
    const glm::quat turned = glm::angleAxis(0.7f, glm::vec3(0.f, 1.f, 0.f));
    // The template is turned after Bind has run, so a rotation remembered at binding time would
    // fail the check below.
    _model->GetTransform().SetRotation(turned);
    const Ref<Transform> item = EnginePoolAllocatorHelper::NextOrNew(Allocator::Default);
    item->SetLocalScale({0.1f, 0.1f, 0.1f});
    item->SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    item->SetPosition({9.f, 9.f, 9.f});
    EnginePoolAllocatorHelper::Reset(Allocator::Default, item);
    EXPECT_EQ(item->LocalScale(), glm::vec3(2.f));
    // The dot product of two unit quaternions is 1 when they are the same rotation. Had the item
    // kept the identity set above, it would be cos(0.35), about 0.94.
    EXPECT_NEAR(glm::dot(item->Rotation(), turned), 1.f, 1e-6f);
    EXPECT_EQ(item->Position(), glm::vec3(9.f));  // placement is the caller's
}
