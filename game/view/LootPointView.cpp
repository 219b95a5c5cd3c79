/*
 * Draws gem objects from the shared gem pool into transform batches, either for the view's own
 * storage or for a heap whose layout is computed by jobs. SpawnGemsLoot takes the gems at once on
 * the calling thread, then chains two jobs after the caller's dependencies: one places the gems,
 * the next frees the height curve. The gems are thus active before their final positions are
 * written.
 */
#include "game/view/LootPointView.h"

#include "core/pools/EnginePoolAllocatorHelper.h"
#include "core/utils/NativeCurveHelper.h"
#include "engine/base/Random.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/scene/GameObject.h"
#include "game/systems/pools/PoolKeys.h"
#include "game/view/PlaceLootGems.h"

namespace Tessel::Pellow::View {
namespace {

using GemAllocator =
    Corvane::Core::EnginePoolImpostorAllocator<Systems::FlyingBaseGemRoot, Engine::Transform>;

// Takes `count` gems into `batch`; a pool without a template yields fewer.
void TakeGems(Engine::TransformBatch& batch, int count) {
    const GemAllocator& allocator = GemAllocator::Default;
    for (int i = 0; i < count; ++i) {
        const Engine::Ref<Engine::Transform> gem =
            Corvane::Core::EnginePoolAllocatorHelper::NextOrNew(allocator);
        Engine::Transform* transform = gem.Get();
        // Skipped rather than added as null, so the batch has no gaps but may be shorter than
        // count.
        if (transform == nullptr) continue;
        // Reset comes before switching on, so that a reused gem does not become active in the
        // state its last use left.
        Corvane::Core::EnginePoolAllocatorHelper::Reset(allocator, gem);
        transform->GetGameObject().SetActive(true);
        batch.Add(transform);
    }
}

// Frees the curve as a link in the job chain, which spares the caller a wait for the placement.
struct ReleaseCurve {
    Corvane::Core::Utils::NativeCurve Curve;
    void Execute() { Curve.Dispose(); }
};

}  // namespace

Engine::JobHandle LootPointView::SpawnGemsLoot(const GemsGenerationParams& generationParams, int capacity,
                                               glm::vec3 worldOffset, Engine::TransformBatch& array,
                                               Engine::JobHandle deps) {
    array = Engine::TransformBatch(capacity);
    TakeGems(array, capacity);

    PlaceLootGems job;
    job.Radius = generationParams.Radius;
    // The halves feed the random terms in PlaceLootGems: a HeightDiff of 0.4 becomes {0.4, 0.2},
    // and a gem's height is the curve value times 0.4 to 0.6.
    job.HeightDiff = {generationParams.HeightDiff, generationParams.HeightDiff * 0.5f};
    // Here the half is the fixed part: 0.4 becomes {0.4, 0.2} and pushes a gem outward by 0.2 to
    // 0.6.
    job.RadiusDiff = {generationParams.RadiusDiff, generationParams.RadiusDiff * 0.5f};
    job.Seed = static_cast<uint32_t>(Engine::NewGuidHash() % 65536);
    job.WorldPosition = worldOffset;
    job.InitialRotation = GemRotation;
    job.HeightDistribution = Corvane::Core::Utils::NativeCurveHelper::ToNative(
        generationParams.HeightDistribution, Engine::Allocator::TempJob);
    const Engine::JobHandle placed = Engine::Jobs::ScheduleParallelForTransforms(job, array, deps);
    // Must depend on the placement, which reads the curve for every gem.
    return Engine::Jobs::Schedule(ReleaseCurve{job.HeightDistribution}, placed);
}

void LootPointView::Init(int capacity) {
    _storage.Dispose();
    _storage = Engine::TransformBatch(capacity);
    TakeGems(_storage, capacity);
}

void LootPointView::Dispose() {
    _storage.Dispose();
}

void LootPointView::OnDestroy() {
    Dispose();
}

}  // namespace Tessel::Pellow::View
