/*
 * Exercises releasing job containers and filtering scene references. Containers are released while
 * never created, while live and again when already empty, and leaks are judged by how far the
 * persistent allocator's live count moves from its starting value. References are checked before
 * and after their object is destroyed.
 */
#include "core/EngineHelper.h"

#include <gtest/gtest.h>

#include "engine/jobs/JobArray.h"
#include "engine/jobs/JobList.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using Corvane::Core::EngineHelper;
using Engine::Allocator;

TEST(EngineHelper, SafeReleaseFreesOnceAndLeavesTheHandleEmpty) {
    const int before = Engine::Memory::LiveAllocations(Allocator::Persistent);
    Engine::JobArray<int> never;
    EngineHelper::SafeRelease(never);
    EXPECT_FALSE(never.IsCreated());

    Engine::JobArray<int> array(8, Allocator::Persistent);
    Engine::JobList<int> list(8, Allocator::Persistent);
    ASSERT_GT(Engine::Memory::LiveAllocations(Allocator::Persistent), before);
    // The second pass releases handles that are already empty, and the live count must still equal
    // its starting value.
    for (int i = 0; i < 2; ++i) {
        EngineHelper::SafeRelease(array);
        EngineHelper::SafeRelease(list);
        EXPECT_FALSE(array.IsCreated());
        EXPECT_FALSE(list.IsCreated());
        EXPECT_EQ(array.Length(), 0);
        EXPECT_EQ(array.GetAllocator(), Allocator::Invalid);
        EXPECT_EQ(Engine::Memory::LiveAllocations(Allocator::Persistent), before);
    }
}

TEST(EngineHelper, OkTurnsADestroyedSceneObjectIntoNone) {
    Engine::Scene scene;
    Engine::GameObject& object = scene.CreateGameObject("Marker");
    const Engine::Ref<Engine::Transform> ref = &object.GetTransform();
    EXPECT_EQ(EngineHelper::Ok(ref), ref);
    EXPECT_EQ(EngineHelper::Ok(&object), &object);
    EXPECT_EQ(EngineHelper::Ok(7), 7);  // not a scene object: unchanged

    // The flush has to come last, because the checks after this line still take the address of the
    // destroyed object.
    scene.Destroy(&object);
    EXPECT_TRUE(EngineHelper::Ok(ref).IsNone());
    EXPECT_EQ(EngineHelper::Ok(&object), nullptr);  // still readable until the end of the frame
    scene.FlushDestroyed();
}
