/*
 * Flies objects between loot heaps, the player's bag, exchangers and the level-end teleport. Each
 * kind of flight is a pair of parallel lists, one with the transforms and one with the start data,
 * and entry i of one belongs to entry i of the other, so every add and removal must touch both.
 * Events start the flights; the per-frame methods work out each position from the game time since
 * the start. On arrival an object is attached to the player, handed to the teleport or returned to
 * its pool.
 */
#include "game/systems/world/BagFlights.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "core/pools/PoolFactory.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "game/db/DbManager.h"
#include "game/db/UIDb.h"
#include "game/events/PlayerBagFlyEvent.h"
#include "game/events/PushPlayerBagEvent.h"
#include "game/events/StartBagExchangeAnimationEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/pools/PoolKeys.h"
#include "game/systems/pools/PooledTransforms.h"
#include "game/systems/world/WorldSyncSystem.h"
#include "game/view/LevelEndTeleportView.h"
#include "game/view/PlayerViewBase.h"

namespace Tessel::Pellow::Systems {

using Corvane::Core::PoolFactory;
using Framework::ChannelBus;
using Framework::ChannelHelper;

namespace {

const glm::quat Identity{1.0f, 0.0f, 0.0f, 0.0f};

// Back into its pool, or destroyed when the pool is full.
template <class TKey>
void ReturnToPool(Engine::Transform* item) {
    if (item == nullptr) return;
    // Switched off before the push, so it waits in the pool unseen; the methods that take an
    // object out switch it on again.
    item->GetGameObject().SetActive(false);
    if (!PoolFactory::Impostor::Push<TKey>(item))
        item->GetGameObject().GetScene().Destroy(&item->GetGameObject());
}

// NaN fails both comparisons below and would pass straight into a position. It can come from 0/0,
// a zero duration on the starting frame, and is treated as arrived.
float Clamp01(float value) {
    if (std::isnan(value)) return 1.0f;
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// A mutation whose objects have a place in the world to fly to.
bool HasWorldTarget(const ResourceMutation& mutation) {
    return mutation.Reason == ResourceMutationReason::Exchanger ||
           mutation.Reason == ResourceMutationReason::ResourceFill;
}

}  // namespace

// A straight line plus a vertical offset of height * (bCoeff * f + aCoeff * f * f). When aCoeff is
// -bCoeff the offset vanishes at both ends. With height 5.5 and coefficients -4.5 and 4.5, it
// peaks halfway at 5.5 * (2.25 - 1.125) = 6.1875.
glm::vec3 BagFlights::CalculateFlyCurve(glm::vec3 from, glm::vec3 to, float height, float factor,
                                        float aCoeff, float bCoeff) {
    glm::vec3 point = from + (to - from) * factor;
    point.y += height * (bCoeff * factor + aCoeff * factor * factor);
    return point;
}

// Expects unit quaternions, as the dot product is used as the cosine of the angle between them.
glm::quat BagFlights::Slerp(glm::quat from, glm::quat to, float t) {
    float cosine = glm::dot(from, to);
    if (cosine < 0.0f) {
        // A quaternion and its negative are the same rotation, so flipping one end picks the
        // shorter way round.
        to = -to;
        cosine = -cosine;
    }
    // Close to parallel the sine below nears zero and the division breaks down, so a normalised
    // straight blend is used. This also keeps a cosine rounded above 1 away from acos.
    if (cosine >= 0.9995f) return glm::normalize(from + (to - from) * t);
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    return (from * (std::sin((1.0f - t) * angle) / sine)) + (to * (std::sin(t * angle) / sine));
}

void BagFlights::UpdateFlyingResources(GlobalState& state) {
    LevelViewState& view = state.LevelViewState;
    if (view.BagAnimationData.Length() == 0) return;
    View::PlayerViewBase* player = view.PlayerView.Get();
    if (player == nullptr) return;
    Engine::Transform& playerTransform = player->GetTransform();
    const glm::mat4 toWorld = playerTransform.LocalToWorldMatrix();
    const glm::quat rest = playerTransform.Rotation() * BagItemRest;
    const float now = Engine::Time::GameTime();
    // The share of the remaining turn taken this frame, because the Slerp below starts from the
    // item's present rotation and not from a stored one. The landing sets the rest rotation
    // exactly.
    const float turn = Engine::Time::DeltaTime() * BagRotationSpeed;

    for (int i = 0; i < view.BagAnimationData.Length() && i < view.BagAnimationItems.Length();) {
        // Copied, since the removal below puts another flight into this slot.
        const FlyingItemData data = view.BagAnimationData[i];
        Engine::Transform* item = view.BagAnimationItems[i];
        const float elapsed = now - data.StartTime;
        const float f = Clamp01(elapsed / BagFlyDuration);
        // The slot's current world point: the target moves with the player.
        const glm::vec3 destination = glm::vec3(toWorld * glm::vec4(data.LocalDestination, 1.0f));
        if (elapsed >= BagFlyDuration) {
            view.BagAnimationItems.RemoveAtSwapBack(i);
            view.BagAnimationData.RemoveAtSwapBack(i);
            if (item != nullptr) {
                // Parented first and posed in world space second, so the final pose holds whatever
                // the change of parent does to it. From then on the item moves with the player.
                item->SetParent(&playerTransform);
                item->SetPositionAndRotation(destination, rest);
            }
            continue;
        }
        if (item != nullptr) {
            glm::vec3 position = data.StartPosition + (destination - data.StartPosition) * f;
            // f * (1 - f) is 0 at both ends and 0.25 halfway, so the arc rises to a quarter of
            // BagFlyHeight.
            position.y += BagFlyHeight * f * (1.0f - f);
            item->SetPositionAndRotation(position, Slerp(item->Rotation(), rest, turn));
        }
        ++i;
    }
}

// Ends a flight early. Without this, UpdateFlyingResources would go on moving an object that is
// already back in its pool. An item that is not in flight changes nothing.
void BagFlights::RemoveFlyingItem(LevelViewState& viewState, const Engine::Transform* item) {
    for (int i = 0; i < viewState.BagAnimationItems.Length(); ++i) {
        if (viewState.BagAnimationItems[i] != item) continue;
        viewState.BagAnimationItems.RemoveAtSwapBack(i);
        if (i < viewState.BagAnimationData.Length()) viewState.BagAnimationData.RemoveAtSwapBack(i);
        return;
    }
}

void BagFlights::ProcessFlyingBagItems(GlobalState& state) {
    LevelViewState& view = state.LevelViewState;
    // Every queued removal now: the freed-slot lists only live until the end of the frame.
    while (true) {
        auto removal = ChannelHelper::Pull(ChannelBus<Events::PlayerBagFlyEvent>::Channel);
        if (!removal.HasValue) return;
        // The queue comes with the event and is disposed below on every pass, even when there is
        // no player and no item is removed.
        Engine::JobList<int32_t>& queue = removal.Value.FlyingQueue;
        const int count = queue.IsCreated() ? queue.Length() : 0;
        View::PlayerViewBase* player = view.PlayerView.Get();
        for (int k = 0; k < count && player != nullptr; ++k) {
            // The bag view may hold fewer objects than the simulation removed.
            Engine::Transform* item = player->GetBagItem();
            if (item == nullptr) break;
            // Detached from the player, or the pooled object would stay in the player's hierarchy.
            item->SetParent(nullptr);
            RemoveFlyingItem(view, item);
            ReturnToPool<FlyingBaseGemRoot>(item);
        }
        queue.Dispose();
    }
}

// Takes one event per call; others stay queued for later calls.
void BagFlights::ProcessPushBagItems(GlobalState& state) {
    const auto push = ChannelHelper::Pull(ChannelBus<Events::PushPlayerBagEvent>::Channel);
    if (!push.HasValue) return;
    const Events::PushPlayerBagEvent& event = push.Value;
    // Data.x is read as a heap index below, which is meant for loot only. An event with another
    // reason is used up without effect.
    if (event.Mutation.Reason != ResourceMutationReason::Loot) {
        Engine::Log::Warning("Invalid resource mutation!");
        return;
    }
    LevelViewState& view = state.LevelViewState;
    View::PlayerViewBase* player = view.PlayerView.Get();
    const int heapId = event.Mutation.Data.x;
    if (player == nullptr || heapId < 0 || heapId >= static_cast<int>(view.LootPointsHolder.size())) return;
    Engine::TransformBatch& heap = view.LootPointsHolder[static_cast<size_t>(heapId)];
    const float now = Engine::Time::GameTime();
    // A heap's batch may hold fewer objects than the bag received.
    for (int k = 0; k < event.Count && heap.Length() > 0; ++k) {
        // Index 0 is taken each time, and the removal moves the last gem there: a heap [A, B, C]
        // gives A, C, B.
        Engine::Transform* gem = heap[0];
        heap.RemoveAtSwapBack(0);
        // The missing gem still uses up its k, so the gems after it keep their own bag slots.
        if (gem == nullptr) continue;
        // The bag receives the gem before it has landed, which is why a removal has to look for it
        // among the flights too.
        player->PushBagItem(gem);
        view.BagAnimationItems.Add(gem);
        // The target is a slot in the player's local space, StartId + k, so StartId 10 and k 2 aim
        // at slot 12. UpdateFlyingResources turns it into a world point each frame.
        view.BagAnimationData.Add(
            FlyingItemData{player->BagItemPosition(event.StartId + k), now, gem->Position(), 0.0f});
    }
}

template <class TKey>
void BagFlights::PushBagExchangeItem(BagExchangeAnimationState& exchange, glm::vec3 from, glm::vec3 to) {
    Engine::Transform* item = TakeFromPool<TKey>();
    // With no object to take, the flight is simply not shown.
    if (item == nullptr) return;
    item->GetGameObject().SetActive(true);
    // A random turn about the vertical axis, so that objects sent one after another do not look
    // alike.
    const float angle = glm::radians(Engine::Random::Range(0.0f, 360.0f));
    item->SetPositionAndRotation(from, glm::angleAxis(angle, glm::vec3(0.0f, 1.0f, 0.0f)));
    exchange.Data.Add(BagExchangeItemData{from, ExchangeFlyDuration, to, Engine::Time::GameTime()});
    exchange.Transforms.Add(item);
}

template <class TKey>
void BagFlights::ProcessBagExchangeItem(BagExchangeAnimationState& exchange) {
    const float now = Engine::Time::GameTime();
    for (int i = 0; i < exchange.Transforms.Length() && i < exchange.Data.Length();) {
        const BagExchangeItemData data = exchange.Data[i];
        Engine::Transform* item = exchange.Transforms[i];
        // The share of the flight that has passed: 0 at the start, 1 or more once the object is
        // due back in its pool.
        const float fraction = (now - data.StartTime) / data.Duration;
        if (fraction >= 1.0f) {
            ReturnToPool<TKey>(item);
            exchange.Transforms.RemoveAtSwapBack(i);
            exchange.Data.RemoveAtSwapBack(i);
            continue;
        }
        if (item != nullptr)
            item->SetPosition(CalculateFlyCurve(data.From, data.To, 5.5f, Clamp01(fraction), -4.5f, 4.5f));
        ++i;
    }
}

// The key of each list must match the one its objects were taken with in
// HandleBagExchangeAnimation, or they would return to the wrong pool.
void BagFlights::ProcessBagExchangeItems(GlobalState& state) {
    ProcessBagExchangeItem<FlyingBaseGemRoot>(state.LevelViewState.BagExchangeGems);
    ProcessBagExchangeItem<FlyingCoinRoot>(state.LevelViewState.BagExchangeMoney);
}

// Takes one request per call. It is already off the channel when the player is looked up, so
// without a player the animation is dropped, not postponed.
void BagFlights::HandleBagExchangeAnimation(GlobalState& state) {
    const auto request = ChannelHelper::Pull(ChannelBus<Events::StartBagExchangeAnimationEvent>::Channel);
    if (!request.HasValue) return;
    LevelViewState& view = state.LevelViewState;
    View::PlayerViewBase* player = view.PlayerView.Get();
    if (player == nullptr) return;
    const ResourceMutation& mutation = request.Value.Mutation;
    const glm::vec3 aboveBag =
        player->GetTransform().TransformPoint(player->BagItemPosition(0)) + glm::vec3(0.0f, AboveBag, 0.0f);
    const glm::vec3 destination =
        glm::vec3(WorldSyncSystem::ResourceMutationToDestinationPosition(state, mutation));

    switch (request.Value.Currency) {
        case CurrencyType::Keys:
            PushLevelEndKey(view, aboveBag, mutation.Data.x);
            break;
        case CurrencyType::Gems:
            // Purchases have no place in the world to fly to: nothing is shown for them.
            if (HasWorldTarget(mutation))
                PushBagExchangeItem<FlyingBaseGemRoot>(view.BagExchangeGems, player->LastBagPosition(),
                                                       destination);
            break;
        case CurrencyType::Gold:
            if (HasWorldTarget(mutation))
                PushBagExchangeItem<FlyingCoinRoot>(view.BagExchangeMoney, aboveBag, destination);
            break;
        default:
            break;
    }
}

void BagFlights::PushLevelEndKey(LevelViewState& viewState, glm::vec3 from, int keyId) {
    View::LevelEndTeleportView* teleport = viewState.TeleportView.Get();
    // Checked before a key leaves the pool, so no object is taken that could not be given a
    // target.
    if (teleport == nullptr) return;
    Engine::Transform* key = TakeFromPool<LevelEndKeyGemRoot>();
    if (key == nullptr) return;
    key->GetGameObject().SetActive(true);
    key->SetPositionAndRotation(from, Identity);
    // Starts at no size; ProcessLevelEndKeyAnimations lets it grow during the flight.
    key->SetLocalScale(glm::vec3(0.0f));
    // The pose is fixed once at launch, unlike a bag slot, which is followed as the player moves.
    const auto [position, rotation] = teleport->GeneratePositionAndRotation(keyId);
    viewState.LevelEndKeysAnimationData.Add(
        LevelEndKeyAnimationData{from, Engine::Time::GameTime(), position, 0.0f, Identity, rotation});
    viewState.LevelEndKeys.Add(key);
}

void BagFlights::ProcessLevelEndKeyAnimations(GlobalState& state) {
    LevelViewState& view = state.LevelViewState;
    if (view.LevelEndKeysAnimationData.Length() == 0) return;
    // The full size is read from the template because the flying key's own scale was set to zero
    // at launch. Without a template it falls back to 1.
    const Engine::Transform* model = state.DbManager().UIDb().LevelEndKeyGems().Get();
    const glm::vec3 fullScale = model == nullptr ? glm::vec3(1.0f) : model->LocalScale();
    View::LevelEndTeleportView* teleport = view.TeleportView.Get();
    const float now = Engine::Time::GameTime();

    for (int i = 0; i < view.LevelEndKeysAnimationData.Length() && i < view.LevelEndKeys.Length();) {
        const LevelEndKeyAnimationData data = view.LevelEndKeysAnimationData[i];
        Engine::Transform* key = view.LevelEndKeys[i];
        const float a = (now - data.StartTime) / KeyFlyDuration;
        if (a >= 1.0f) {
            view.LevelEndKeys.RemoveAtSwapBack(i);
            view.LevelEndKeysAnimationData.RemoveAtSwapBack(i);
            if (key != nullptr) {
                // The last frame in flight lies short of the end, so the exact pose and full size
                // are set here before the key is handed on.
                key->SetPositionAndRotation(data.To, data.RotationTo);
                key->SetLocalScale(fullScale);
                // If the teleport has gone in the meantime, the key goes back to its pool.
                if (teleport != nullptr)
                    teleport->PushKey(key);
                else
                    ReturnToPool<LevelEndKeyGemRoot>(key);
            }
            continue;
        }
        if (key != nullptr) {
            const float t = Clamp01(a);
            glm::vec3 position = data.From + (data.To - data.From) * t;
            position.y += KeyFlyHeight * t * (1.0f - t);
            key->SetPositionAndRotation(position, Slerp(data.RotationFrom, data.RotationTo, t));
            // Squaring keeps the key small early on: halfway it has a quarter of its full scale,
            // at t = 0.9 it has 0.81.
            key->SetLocalScale(fullScale * (t * t));
        }
        ++i;
    }
}

}  // namespace Tessel::Pellow::Systems
