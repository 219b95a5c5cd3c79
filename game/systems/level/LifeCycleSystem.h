// The level life cycle (system 14): builds the player and the first level on the first frame, turns
// resource events into counts and bag contents during play, opens and closes the shop popups, starts
// the teleport phase and, when the teleport asks for it, tears the old field down and builds the next.
#pragma once

#include <vector>

#include "core/pools/PoolFactory.h"
#include "engine/jobs/JobList.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TransformBatch.h"
#include "game/GlobalState.h"
#include "game/ObservePhase.h"
#include "game/systems/IGameSystem.h"
#include "game/systems/resources/CurrencyType.h"
#include "game/systems/resources/ResourceMutation.h"
#include "game/systems/world/BagExchangeAnimationState.h"
#include "game/systems/world/FlyingCurrencyState.h"

namespace Tessel::Pellow::Systems {

class LifeCycleSystem final : public IGameSystem<GlobalState> {
public:
    // The state a fresh game starts from, and what every level asks for.
    static constexpr int InitialBagCapacity = 70;
    static constexpr int KeyGemsPerLevel = 4;
    static constexpr int BackgroundMusicId = 0;
    // Far enough in the past that the sleep cooldown has run out when a level starts.
    static constexpr float SleepCooldownHeadStart = 65535.0f;
    // A gain that follows a payment waits for the paid items to leave the player first.
    static constexpr float AnimatedPaymentFlyDelay = 0.55f;

    void Init(GlobalState&) override {}
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}

    // --- Resources and bag ---------------------------------------------------------------------
    // Applies every queued AddResourcesEvent in push order. Also called at once by the purchase
    // handlers, which pay in BattlePause.
    static void UpdateResources(GlobalState& state);
    static void UpdateResources(BattleState& battleState);
    // Empties up to `amount` elements of `currency`, newest first, and announces them with a
    // PlayerBagFlyEvent (also when none was found).
    static void RemoveBagElements(const Engine::JobList<CurrencyType>& bag, CurrencyType currency,
                                  const ResourceMutation& mutation, int amount);
    // Closes the holes keeping the order of the rest; a PlayerBagSwapEvent lists the moves, if any.
    static void FillBagHoles(const Engine::JobList<CurrencyType>& bag);

    // --- Life cycle steps ----------------------------------------------------------------------
    static void SpawnLevel(GlobalState& state);
    static void HandleUIActions(GlobalState& state);
    static void HandleShopState(GlobalState& state);
    static void ShowShopPopup(GlobalState& state, int shopId);
    // The purchase handlers of the shop popups, run while a shop pauses play. Each queued request is
    // tested against the counts left by the ones before it: a purchase pays at once.
    static void HandleBoosts(GlobalState& state);
    static void HandleGunAction(GlobalState& state);
    static void ShowInGameHUD();
    static void HandleTeleportAnimation(GlobalState& state);
    static void HandleNextLevel(GlobalState& state);
    static void StartFieldObserve(GlobalState& state, ObservePhase phase);
    static void ClearFieldRelativeEvens();
    static void ClearBattleState(BattleState& battleState);
    static void ClearViewState(LevelViewState& viewState);

    // --- Clearing helpers ----------------------------------------------------------------------
    // Every object that was handed back to a pool is deactivated first. A pool that refuses an
    // object (it is full) would leave it standing in the scene, so it goes to `garbage` instead.
    template <class T>
    static void DestroyViewArray(std::vector<Engine::Ref<T>>& values,
                                 std::vector<Engine::Ref<Engine::GameObject>>& garbage) {
        for (const Engine::Ref<T>& value : values)
            if (T* view = value.Get()) garbage.emplace_back(&view->GetGameObject());
        values.clear();
    }

    template <class TKey>
    static void ClearTransformsArray(Engine::TransformBatch& batch,
                                     std::vector<Engine::Ref<Engine::GameObject>>& garbage) {
        while (batch.Length() > 0) {
            if (Engine::Transform* item = batch[0]) {
                item->GetGameObject().SetActive(false);
                if (!Corvane::Core::PoolFactory::Impostor::Push<TKey>(item))
                    garbage.emplace_back(&item->GetGameObject());
            }
            batch.RemoveAtSwapBack(0);
        }
    }

    template <class TKey>
    static void ClearExchangeData(BagExchangeAnimationState& exchangeState,
                                  std::vector<Engine::Ref<Engine::GameObject>>& garbage) {
        if (exchangeState.Data.IsCreated()) exchangeState.Data.Clear();
        ClearTransformsArray<TKey>(exchangeState.Transforms, garbage);
    }

    template <class TKey>
    static void ClearFlyingStateData(FlyingCurrencyState& flyingState,
                                     std::vector<Engine::Ref<Engine::GameObject>>& garbage) {
        if (flyingState.Data.IsCreated()) flyingState.Data.Clear();
        ClearTransformsArray<TKey>(flyingState.Roots, garbage);
    }
};

}  // namespace Tessel::Pellow::Systems
