/*
 * Checks how heaps of loot gems are scattered and who owns the memory involved. The placement job
 * is first called directly, gem by gem, to check its arithmetic and repeatability. The view's
 * spawning is then run through the pool allocator and a job handle, which must be completed before
 * the gems are read. Storage and batches are disposed explicitly.
 */
#include "game/view/LootPointView.h"

#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>

#include "core/pools/EnginePoolImpostorAllocator.h"
#include "core/utils/NativeCurveHelper.h"
#include "engine/jobs/Memory.h"
#include "game/systems/pools/PoolKeys.h"
#include "game/view/PlaceLootGems.h"
#include "tests/game/view/ViewTestSupport.h"

namespace Tessel::Pellow::View {
namespace {

using Testing::ViewScene;
using GemAllocator =
    Corvane::Core::EnginePoolImpostorAllocator<Systems::FlyingBaseGemRoot, Engine::Transform>;

// Two keys of equal value with zero slopes give a constant curve. Whatever point a gem samples,
// the curve yields the same number, so the tests can state exact bounds.
Corvane::Core::AnimationCurve Flat(float value) {
    Corvane::Core::AnimationCurve curve;
    curve.Keys = {{0.0f, value, 0.0f, 0.0f}, {1.0f, value, 0.0f, 0.0f}};
    return curve;
}

// Binds a gem template to the static allocator for the length of a test. The destructor body runs
// before the scene member is destroyed, so the binding is dropped while the template still exists.
struct GemPool {
    ViewScene S;
    GemPool() {
        Engine::GameObject& model = S.Scene.CreateTemplate("Gem");
        model.GetTransform().SetLocalScale(glm::vec3(0.5f));
        GemAllocator::Bind(Engine::Ref<Engine::Transform>(&model.GetTransform()));
    }
    ~GemPool() { GemAllocator::Bind({}); }
};

TEST(PlaceLootGems, GemsRingTheCentreWithinTheCurvesSpreadAndRepeatFromTheSeed) {
    PlaceLootGems job;
    job.Radius = {1.0f, 3.0f};
    job.HeightDiff = {0.4f, 0.2f};
    // The second number is a fixed addition and the first scales a random share, so radii span 1 +
    // 0.5 * 2 + 0.3 = 2.3 up to 2.3 + 0.6 = 2.9.
    job.RadiusDiff = {0.6f, 0.3f};
    job.Seed = 1234;
    job.WorldPosition = {5, 0, 7};
    job.InitialRotation = LootPointView::GemRotation;
    job.HeightDistribution =
        Corvane::Core::Utils::NativeCurveHelper::ToNative(Flat(0.5f), Engine::Allocator::TempJob);

    for (int i = 0; i < 20; ++i) {
        glm::vec3 position, again;
        glm::quat rotation, rotationAgain;
        job.Place(i, position, rotation);
        job.Place(i, again, rotationAgain);
        // Exact equality is intended: the same index and seed must give the same gem, with no
        // state carried from call to call.
        EXPECT_EQ(position, again);
        const glm::vec3 offset = position - job.WorldPosition;
        const float radius = std::hypot(offset.x, offset.z);
        // b = 0.5: radius = 1 + 0.5 * 2 + 0.3 + 0.6 u2, height = 0.5 * (0.4 + 0.2 u3).
        EXPECT_GE(radius, 2.3f - 1e-5f);
        EXPECT_LE(radius, 2.9f + 1e-5f);
        EXPECT_GE(offset.y, 0.2f - 1e-6f);
        EXPECT_LE(offset.y, 0.3f + 1e-6f);
        // The quarter turn stands the gem up along its way out from the centre.
        EXPECT_TRUE(
            glm::all(glm::epsilonEqual(rotation * glm::vec3(0, 1, 0), glm::normalize(offset), 1e-5f)));
    }
    glm::vec3 first, other;
    glm::quat unused;
    job.Place(0, first, unused);
    job.Seed = 1235;
    job.Place(0, other, unused);
    EXPECT_NE(first, other) << "another seed, another heap";
    // Place is called directly and does not free the native curve, so the test that allocated it
    // has to dispose of it.
    job.HeightDistribution.Dispose();
}

TEST(LootPointView, SpawnGemsLootTakesAHeapFromThePoolAndReleasesTheCurve) {
    GemPool pool;
    GemsGenerationParams params;
    params.Radius = {1.0f, 2.0f};
    params.HeightDistribution = Flat(1.0f);
    params.HeightDiff = 0.5f;
    // Taken before spawning, so that the later comparison shows the spawn released the temporary
    // curve it allocated.
    const int curvesBefore = Engine::Memory::LiveAllocations(Engine::Allocator::TempJob);

    Engine::TransformBatch heap;
    const Engine::JobHandle done = LootPointView::SpawnGemsLoot(params, 5, {10, 0, 20}, heap, {});
    // The gems' transforms are written by jobs, so the handle must be completed before any
    // position is read.
    done.Complete();

    ASSERT_EQ(heap.Length(), 5);
    for (int i = 0; i < heap.Length(); ++i) {
        const Engine::Transform& gem = *heap[i];
        EXPECT_TRUE(gem.GetGameObject().ActiveInHierarchy());
        // The template is scaled to 0.5 in GemPool, so a gem left at the default scale of 1 would
        // fail here.
        EXPECT_EQ(gem.LocalScale(), glm::vec3(0.5f)) << "reset to the template";
        const glm::vec3 offset = gem.Position() - glm::vec3(10, 0, 20);
        // b = 1: on the outer ring, at 0.5 to 0.75 of height.
        EXPECT_NEAR(std::hypot(offset.x, offset.z), 2.0f, 1e-4f);
        EXPECT_GE(offset.y, 0.5f - 1e-5f);
        EXPECT_LE(offset.y, 0.75f + 1e-5f);
    }
    EXPECT_EQ(Engine::Memory::LiveAllocations(Engine::Allocator::TempJob), curvesBefore);
    // The batch filled by SpawnGemsLoot belongs to the caller, who disposes of it.
    heap.Dispose();
}

TEST(LootPointView, InitFillsTheStorageWithLiveGems) {
    // The pool must be bound before Init, which draws its gems from it. The view lives in the same
    // scene.
    GemPool pool;
    LootPointView& view = pool.S.Scene.CreateGameObject("Loot").AddComponent<LootPointView>();
    view.InitIndex(3);
    view.Init(4);
    EXPECT_EQ(view.Id(), 3);
    ASSERT_EQ(view.Storage().Length(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(view.Storage()[i]->GetGameObject().ActiveInHierarchy());
    view.Dispose();
    EXPECT_FALSE(view.Storage().IsCreated());
}

}  // namespace
}  // namespace Tessel::Pellow::View
