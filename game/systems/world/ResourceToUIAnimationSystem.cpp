/*
 * Flies coins, gears and keys from the world to their HUD counters. Each frame of play finishes
 * the last flight job, takes out the objects that arrived, finds where the counters now sit in the
 * world, turns spawn events into timed queue entries, launches the entries that are due and
 * schedules new jobs. The job moves the transforms and marks arrivals; the lists themselves change
 * only on the calling side, between completing one job and scheduling the next. A record and its
 * transform share an index, so both lists must be added to and removed from together.
 */
#include "game/systems/world/ResourceToUIAnimationSystem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/pools/PoolFactory.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/gfx/Camera.h"
#include "game/events/SpawnWorldToUIAnimationEvent.h"
#include "game/events/UIPlayBounceResourceEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/pools/PoolKeys.h"
#include "game/systems/pools/PooledTransforms.h"
#include "game/systems/world/MoneyToUIAnimationSystemHelper.h"
#include "game/systems/world/WorldSyncSystem.h"

namespace Tessel::Pellow::Systems {

using Framework::ChannelBus;
using Framework::ChannelHelper;

namespace {

constexpr glm::vec3 Up{0.0f, 1.0f, 0.0f};

// The spray shared by coins and gears; `tangentFactor` bends the sideways push per kind.
template <class TKey>
void SpawnSpray(glm::vec3 destination, glm::vec3 action, FlyingCurrencyState& state, float tangentFactor) {
    // The lower bound matters: the angle below divides by n - 1, so n has to stay above 1.
    const int n = Engine::Random::Range(8, 13);
    const glm::vec3 way = destination - action;
    // A gain right under its counter has no way to fan out from: push along the world's forward.
    const glm::vec3 dir = glm::dot(way, way) > 0.0f ? glm::normalize(way) : glm::vec3(0.0f, 0.0f, 1.0f);
    // Horizontal and at right angles to dir: a dir of (0, 0, 1) gives (1, 0, 0). It shortens as
    // the way gets steeper and is zero for a vertical one, which then flies without a push.
    const glm::vec3 side{dir.z, 0.0f, -dir.x};
    for (int i = 0; i < n; ++i) {
        // The first and the last object share an angle: the ring closes on itself.
        const float angle = static_cast<float>(i) * glm::two_pi<float>() / static_cast<float>(n - 1);
        const float radius = Engine::Random::Range(0.25f, 1.35f);
        const float lift = Engine::Random::Range(0.0f, 0.55f);
        const float strength = Engine::Random::Range(-4.0f, -1.5f);

        Engine::Transform* item = TakeFromPool<TKey>();
        // With nothing to take, neither list gets an entry, so they stay in step and the ring just
        // has a gap.
        if (item == nullptr) continue;
        item->GetGameObject().SetActive(true);
        item->SetPositionAndRotation(
            {action.x + radius * std::cos(angle), action.y + lift, action.z + radius * std::sin(angle)},
            glm::angleAxis(angle, Up));
        state.Roots.Add(item);

        // Turning the side vector around the flight direction by the object's own ring angle fans
        // the pushes out around the line to the counter.
        const glm::vec3 tangent = strength * (glm::angleAxis(angle, dir) * side) * tangentFactor;
        // Between -0.6 and -0.9. The job clamps a negative phase to 0, so the push holds steady at
        // full strength until the phase passes zero, at a slightly different moment for each
        // object.
        const float lifetime = -0.6f - 0.3f * Engine::Random::Value();
        const glm::vec3 spin = Engine::Random::OnUnitSphere();
        // The scale has to be recorded now, because the job overwrites the local scale on every
        // run.
        state.Data.Add(FlyingCurrencyData(tangent, lifetime, spin, 0, item->LocalScale().x));
    }
}

// Idle plus flying objects of one spray kind, topped up to what its list holds at once (the roots'
// capacity) on the first frames of play, and room in the data list for as many, so that no spray
// mid-level has to copy a template or grow a list.
template <class TKey>
void WarmPool(const FlyingCurrencyState& state) {
    if (state.Data.IsCreated() && state.Data.Capacity() < state.Roots.Capacity())
        state.Data.Reserve(state.Roots.Capacity());
    using Pool = Corvane::Core::PoolFactory::Pool<TKey, Engine::Ref<Engine::Transform>>;
    const auto& allocator = Corvane::Core::EnginePoolImpostorAllocator<TKey, Engine::Transform>::Default;
    // With room for 64, a pool limit of 50, 10 idle and 20 flying objects, 20 copies are made.
    // Flying objects count because they come back to the pool on arrival.
    const int wanted = std::min(state.Roots.Capacity(), Pool::Limit);
    // A pass that adds nothing to the pool must return, as both failure branches do; otherwise
    // this condition would stay true forever.
    while (Pool::Count() + state.Roots.Length() < wanted) {
        const Engine::Ref<Engine::Transform> item = allocator.Allocate();
        Engine::Transform* made = item.Get();
        if (made == nullptr) return;  // no template to copy
        // Hidden before it is pooled; SpawnSpray switches an object on when it takes it.
        made->GetGameObject().SetActive(false);
        if (!Corvane::Core::PoolFactory::Impostor::Push<TKey>(made)) return;
    }
}

}  // namespace

// Runs in parallel over the transforms. Each call writes only its own record and its own
// transform, and must not touch the lists or the pool.
void ResourceToUIAnimationSystem::FlyJob::Execute(int index, Engine::TransformAccess& transform) const {
    if (index >= CoinsData.Length()) return;
    FlyingCurrencyData& data = CoinsData[index];

    const glm::vec3 p = transform.Position();
    const glm::vec3 d = Point - p;
    // The floor keeps h above zero, so the division by h below holds even for an object exactly on
    // its counter.
    const float g = std::max(glm::dot(d, d), FLT_MIN);
    const float h = std::sqrt(g);

    const float s = MoneyToUIAnimationSystemHelper::ConvertTangentLifetimeToVelocity(
        std::clamp(data.Lifetime, 0.0f, 1.0f));
    const float e = std::min(std::abs(s), 1.0f);
    // Smoothstep with the sign kept: the wave's -1, 0 and 1 stay as they are, while the change
    // eases in and out around them. A wave value of 0.25 becomes 0.15625.
    const float push = glm::sign(s) * e * e * (3.0f - 2.0f * e);
    data.Lifetime += TangentDt;

    // Close to the counter the sideways push is switched off, so it cannot keep the object from
    // arriving.
    const float on = g >= TangentOffSq ? 1.0f : 0.0f;
    // Never further than what is left: an object stops on its counter instead of passing it.
    const float step = std::min(Speed, h);

    // Speed is already a distance for this frame, while Tangent is per second; only the push is
    // therefore multiplied by DeltaTime.
    const glm::vec3 position = p + d * step / h + push * data.Tangent * DeltaTime * on;
    transform.SetPosition(position);
    // Multiplying on the right spins the object around an axis in its own space. RotationSpeed is
    // this frame's angle in radians.
    transform.SetRotation(transform.Rotation() * glm::angleAxis(RotationSpeed, data.Rotation));
    // Works on the squared distance before the move: full size from CollectDistanceSq + 1.5
    // outwards, half size at CollectDistanceSq + 0.75, nothing at CollectDistanceSq.
    const float shrink = std::clamp((g - CollectDistanceSq) * 0.6666667f, 0.0f, 1.0f);
    transform.SetLocalScale(glm::vec3(shrink * data.FullScale()));

    const glm::vec3 left = Point - position;
    // Measured after the move. The mark is read by ClearUnusedTransforms in a later Refresh, once
    // the job is complete.
    data.MarkDead = glm::dot(left, left) <= CollectDistanceSq ? 1 : 0;
}

void ResourceToUIAnimationSystem::Refresh(GlobalState& state) {
    if (state.Phase != GamePhase::BattleProgress) return;
    LevelViewState& view = state.LevelViewState;

    // Has to come before anything else here: the job may still be writing the records and
    // transforms that the following steps read, remove and add to.
    view.WorldToTranslationUIJob.Complete();
    view.WorldToTranslationUIJob = {};

    // Clearing comes before warming and spawning, so objects that have just arrived can be used
    // again in this frame.
    ClearUnusedTransforms<FlyingCoinRoot>(view.FlyingMoney, CurrencyType::Gold, view.Garbage);
    ClearUnusedTransforms<FlyingKeysRoot>(view.FlyingKeys, CurrencyType::Keys, view.Garbage);
    ClearUnusedTransforms<FlyingGearRoot>(view.FlyingGears, CurrencyType::Gears, view.Garbage);

    // Without a camera both matrices stay identity, and the targets are then the raw counter
    // coordinates.
    glm::mat4 worldToCamera(1.0f);
    glm::mat4 projection(1.0f);
    if (const Engine::Gfx::Camera* camera = state.Camera().Get()) {
        worldToCamera = camera->WorldToCameraMatrix();
        projection = camera->ProjectionMatrix();
    }
    // Indexed by CurrencyType value and worked out anew each frame, so flights follow the counters
    // as the camera moves. A currency without coordinates keeps the origin.
    glm::vec3 points[4]{};
    for (const CurrencyType currency : {CurrencyType::Gold, CurrencyType::Gears, CurrencyType::Keys}) {
        const int c = static_cast<int>(currency);
        if (c < view.CurrencyUICoords.Length())
            MoneyToUIAnimationSystemHelper::ScreenToWorldPosition(view.CurrencyUICoords[c], worldToCamera,
                                                                  projection, points[c]);
    }

    WarmPool<FlyingCoinRoot>(view.FlyingMoney);
    WarmPool<FlyingGearRoot>(view.FlyingGears);
    // Events go first, so one without a delay is queued and launched in the same frame.
    HandleSpawnEvents(view);
    ProcessSpawnQueue(view, points);

    // Each job is chained after the one before, so completing the last handle completes them all.
    Engine::JobHandle handle{};
    SetupJob(view.FlyingMoney, points[static_cast<int>(CurrencyType::Gold)], GoldSpeed, handle);
    SetupJob(view.FlyingGears, points[static_cast<int>(CurrencyType::Gears)], DefaultSpeed, handle);
    SetupJob(view.FlyingKeys, points[static_cast<int>(CurrencyType::Keys)], DefaultSpeed, handle);
    view.WorldToTranslationUIJob = handle;
}

void ResourceToUIAnimationSystem::HandleSpawnEvents(LevelViewState& viewState) {
    const float now = Engine::Time::GameTime();
    while (true) {
        const auto request = ChannelHelper::Pull(ChannelBus<Events::SpawnWorldToUIAnimationEvent>::Channel);
        if (!request.HasValue) return;
        const Events::SpawnWorldToUIAnimationEvent& event = request.Value;
        switch (event.Currency) {
            case CurrencyType::Gold:
            // The start position is resolved now, not when the delay runs out.
            case CurrencyType::Gears:
                viewState.AnimatedResourceToUIQueue.Add(AnimatedResourceToUIData(
                    WorldSyncSystem::ResourceMutationToUISpawnPosition(viewState, event.Mutation),
                    event.Currency, now + event.Delay, glm::ivec3(0)));
                break;
            case CurrencyType::Keys:
                // A key needs no start position: the object already lying in the level flies from
                // where it is, and the mutation data tells which one.
                viewState.AnimatedResourceToUIQueue.Add(AnimatedResourceToUIData(
                    glm::vec3(0.0f), CurrencyType::Keys, now + event.Delay, event.Mutation.Data));
                break;
            default:
                // Gems go into the bag, never to the HUD.
                break;
        }
    }
}

void ResourceToUIAnimationSystem::ProcessSpawnQueue(LevelViewState& viewState, const glm::vec3 (&points)[4]) {
    Engine::JobList<AnimatedResourceToUIData>& queue = viewState.AnimatedResourceToUIQueue;
    const float now = Engine::Time::GameTime();
    // With A due, B later and C due: A is launched and C takes its place, C is launched and B
    // takes its place, then B is kept and the loop ends. Order in the queue is therefore not
    // preserved.
    for (int i = 0; i < queue.Length();) {
        const AnimatedResourceToUIData entry = queue[i];
        if (entry.StartTime > now) {
            ++i;
            continue;
        }
        switch (entry.Currency) {
            case CurrencyType::Keys:
                HandleNewKeys(viewState, entry.MutationData, viewState.FlyingKeys);
                break;
            case CurrencyType::Gears:
                HandleNewGears(points[static_cast<int>(CurrencyType::Gears)], entry.StartPosition,
                               viewState.FlyingGears);
                break;
            case CurrencyType::Gold:
                HandleNewCoins(points[static_cast<int>(CurrencyType::Gold)], entry.StartPosition,
                               viewState.FlyingMoney);
                break;
            default:
                break;
        }
        // The entry swapped into this place is due as well, possibly: look at it now.
        queue.RemoveAtSwapBack(i);
    }
}

void ResourceToUIAnimationSystem::HandleNewCoins(glm::vec3 destination, glm::vec3 action,
                                                 FlyingCurrencyState& state) {
    SpawnSpray<FlyingCoinRoot>(destination, action, state, 1.0f);
}

void ResourceToUIAnimationSystem::HandleNewGears(glm::vec3 destination, glm::vec3 action,
                                                 FlyingCurrencyState& state) {
    // The negative factor sends gears to the opposite side from coins, at half the strength.
    SpawnSpray<FlyingGearRoot>(destination, action, state, -0.5f);
}

// Sends an existing key object to the HUD instead of taking one from a pool. The x component of
// the mutation data is its index in KeyGems; an index out of range is ignored.
void ResourceToUIAnimationSystem::HandleNewKeys(LevelViewState& viewState, glm::ivec3 mutationData,
                                                FlyingCurrencyState& state) {
    auto& keys = viewState.KeyGems;
    const int index = mutationData.x;
    if (index < 0 || index >= static_cast<int>(keys.size())) return;
    // Read before the slot is overwritten. A key that no longer exists still leaves the list, or
    // the indices after it would no longer match.
    Engine::Transform* key = keys[static_cast<size_t>(index)].Get();
    // Same removal as the battle state's KeyGemsLoot, so both lists keep their order in step.
    keys[static_cast<size_t>(index)] = keys.back();
    keys.pop_back();
    if (key == nullptr) return;

    const glm::vec3 tangent = Engine::Random::OnUnitSphere() * -3.5f;
    // A far shorter hold than the spray's: the phase starts at most 0.35 below zero.
    const float lifetime = -0.35f * Engine::Random::Value();
    const glm::vec3 spin = Engine::Random::OnUnitSphere();
    state.Data.Add(FlyingCurrencyData(tangent, lifetime, spin, 0, key->LocalScale().x));
    state.Roots.Add(key);
}

void ResourceToUIAnimationSystem::SetupJob(FlyingCurrencyState& state, glm::vec3 point, float speedFactor,
                                           Engine::JobHandle& handle) {
    // Leaves the handle untouched, so the next currency still chains onto the last job scheduled.
    if (state.Data.Length() == 0 || state.Roots.Length() == 0) return;
    const float dt = Engine::Time::DeltaTime();
    // Rates become amounts for this frame here, so the job needs no clock. The values go by
    // position and must follow the order of FlyJob's fields. The job works on the list's own
    // records, so the list must not change until the job is complete.
    const FlyJob job{point, dt * speedFactor, dt * RotationSpeed, CollectDistanceSq, dt * TangentSpeed,
                     dt,    TangentOffSq,     state.Data};
    handle = Engine::Jobs::ScheduleParallelForTransforms(job, state.Roots, handle);
}

template <class TKey>
void ResourceToUIAnimationSystem::ClearUnusedTransforms(
    FlyingCurrencyState& state, CurrencyType currency,
    std::vector<Engine::Ref<Engine::GameObject>>& garbage) {
    bool arrived = false;
    for (int i = 0; i < state.Data.Length() && i < state.Roots.Length(); ++i) {
        Engine::Transform* item = state.Roots[i];
        const bool dead = state.Data[i].MarkDead != 0;
        // An object destroyed in flight is never moved again, so it would never arrive: drop it.
        if (!dead && item != nullptr) continue;
        // Same index and same kind of removal in both lists, which keeps record i with transform
        // i.
        state.Data.RemoveAtSwapBack(i);
        state.Roots.RemoveAtSwapBack(i);
        if (item == nullptr) continue;
        arrived = true;
        item->GetGameObject().SetActive(false);
        // A pool that does not take the object back leaves it to the garbage list, whose objects
        // are destroyed a few at a time.
        if (!Corvane::Core::PoolFactory::Impostor::Push<TKey>(item))
            garbage.emplace_back(&item->GetGameObject());
    }
    // One bounce per currency and call, however many objects arrived; objects dropped because they
    // were destroyed do not count.
    if (arrived)
        ChannelBus<Events::UIPlayBounceResourceEvent>::Channel += Events::UIPlayBounceResourceEvent{currency};
}

// The template's body is in this source file, so each pool key used from elsewhere needs its own
// instantiation here.
template void ResourceToUIAnimationSystem::ClearUnusedTransforms<FlyingCoinRoot>(
    FlyingCurrencyState&, CurrencyType, std::vector<Engine::Ref<Engine::GameObject>>&);
template void ResourceToUIAnimationSystem::ClearUnusedTransforms<FlyingGearRoot>(
    FlyingCurrencyState&, CurrencyType, std::vector<Engine::Ref<Engine::GameObject>>&);
template void ResourceToUIAnimationSystem::ClearUnusedTransforms<FlyingKeysRoot>(
    FlyingCurrencyState&, CurrencyType, std::vector<Engine::Ref<Engine::GameObject>>&);

}  // namespace Tessel::Pellow::Systems
