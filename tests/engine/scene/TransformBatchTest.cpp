/*
 * Checks that a parallel job over a TransformBatch gives the same placement with worker threads as
 * without, and that the batch copes with growth, destroyed entries and removal. RunRing goes
 * through a full cycle: start the scheduler, build a scene, run the job, read the results, shut
 * down. It returns plain values because the scene ends with the call, and the first test compares
 * two such runs with each other and with computed positions.
 */
#include "engine/scene/TransformBatch.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/math/MathUtil.h"
#include "engine/scene/Scene.h"

namespace Engine {
namespace {

// Places transform i on a ring in world space and turns it to face the centre; half of the transforms
// are siblings under one rotated, scaled parent, so the world-space setters go through that parent.
struct RingJob {
    float Radius;
    void Execute(int index, TransformAccess& t) {
        const float angle = static_cast<float>(index) * 10.0f;
        // Index 9 gives a yaw of 90 degrees, which turns (0, 0, 10) into (10, 0, 0).
        const glm::vec3 p = Math::EulerToQuaternion({0, angle, 0}) * glm::vec3(0, 0, Radius);
        // The height comes from the item's local scale, so it shows that the job reads the right
        // transform. The facing uses p without the height and stays level.
        t.SetPositionAndRotation(p + glm::vec3(0, t.LocalScale().x, 0), Math::LookRotation(-p));
    }
};

struct Result {
    std::vector<glm::vec3> Positions;
    std::vector<glm::quat> Rotations;
};

Result RunRing(int workers) {
    JobScheduler::Init(workers);
    Scene scene;
    GameObject& parent = scene.CreateGameObject("Parent");
    parent.GetTransform().SetLocalPosition({3, 1, -2});
    parent.GetTransform().SetLocalEulerAngles({0, 45, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    TransformBatch batch(4, workers + 1);
    std::vector<Transform*> all;
    for (int i = 0; i < 36; ++i) {
        // Odd items go under the parent and even ones are roots, so both paths of the world
        // setters are used.
        Transform* under = i % 2 ? &parent.GetTransform() : nullptr;
        GameObject& item = scene.CreateGameObject("Item", under);
        item.GetTransform().SetLocalScale(glm::vec3(1.0f + static_cast<float>(i % 3)));
        batch.Add(&item.GetTransform());  // grows past its capacity
        all.push_back(&item.GetTransform());
    }
    // A destroyed transform stays in the list and is skipped.
    scene.Destroy(&all[5]->GetGameObject());
    EXPECT_EQ(batch[5], nullptr);

    JobHandle handle = Jobs::ScheduleParallelForTransforms(RingJob{10.0f}, batch);
    // The scene must not be read or flushed while the job may still be writing to it.
    handle.Complete();
    scene.FlushDestroyed();  // after the job: the destroyed item's memory goes now

    Result result;
    for (int i = 0; i < batch.Length(); ++i) {
        // Leaves 35 results from 36 items, so positions in the result shift by one after item 4.
        if (i == 5) continue;
        result.Positions.push_back(batch[i]->Position());
        result.Rotations.push_back(batch[i]->Rotation());
    }
    batch.Dispose();
    batch.Dispose();  // a second dispose does nothing
    JobScheduler::Shutdown();
    return result;
}

TEST(TransformBatchTest, JobMovesEveryLiveTransformTheSameWithAnyWorkerCount) {
    const Result inline0 = RunRing(0);
    const Result threaded = RunRing(3);
    ASSERT_EQ(inline0.Positions.size(), 35u);
    ASSERT_EQ(threaded.Positions.size(), 35u);
    for (size_t k = 0; k < inline0.Positions.size(); ++k) {
        // Undoes the gap left by item 5: k = 4 is item 4, and k = 5 is item 6.
        const int i = static_cast<int>(k < 5 ? k : k + 1);
        const float angle = static_cast<float>(i) * 10.0f;
        const glm::vec3 ring = Math::EulerToQuaternion({0, angle, 0}) * glm::vec3(0, 0, 10);
        const float height = 1.0f + static_cast<float>(i % 3);
        // World height is 1, 2 or 3. The parent's scale of 2 and its rotation must not show up
        // here.
        const glm::vec3 expected = ring + glm::vec3(0, height, 0);
        for (const Result* r : {&inline0, &threaded}) {
            EXPECT_NEAR(glm::distance(r->Positions[k], expected), 0.0f, 1e-4f) << "item " << i;
            EXPECT_NEAR(glm::dot(r->Rotations[k] * glm::vec3(0, 0, 1), glm::normalize(-ring)), 1.0f, 1e-4f);
        }
        // Exact equality, with no tolerance: the thread that handles an item must not influence
        // its result.
        EXPECT_EQ(inline0.Positions[k], threaded.Positions[k]) << "item " << i;
    }
}

// Removal does not keep order. From [t0, t1, t2], removing index 0 gives [t2, t1], so an index
// held for the last entry is no longer valid.
TEST(TransformBatchTest, RemoveAtSwapBackMovesTheLastIntoTheGap) {
    Scene scene;
    TransformBatch batch(3);
    Transform* t[3];
    for (Transform*& each : t) {
        each = &scene.CreateGameObject("T").GetTransform();
        batch.Add(each);
    }
    batch.RemoveAtSwapBack(0);
    ASSERT_EQ(batch.Length(), 2);
    EXPECT_EQ(batch[0], t[2]);
    EXPECT_EQ(batch[1], t[1]);
    batch.Dispose();
    EXPECT_FALSE(batch.IsCreated());
    EXPECT_EQ(batch.Length(), 0);
}

}  // namespace
}  // namespace Engine
