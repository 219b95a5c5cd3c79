/*
 * Tears down the presentation side of a level: the view references are dropped first, then the HUD
 * flight job is brought to its end, and then the buffers and transform batches are released.
 * Flight records go together with the transforms they belong to, because the two are matched by
 * index.
 */
#include "game/systems/world/LevelViewState.h"

#include "core/EngineHelper.h"

namespace Tessel::Pellow::Systems {

using Corvane::Core::EngineHelper;

void LevelViewState::Dispose() {
    ExchangersUI.clear();
    ExchangerViews.clear();
    ShopViews.clear();
    SleepPointViews.clear();
    ResourceMachineViews.clear();
    PersistentLootPointViews.clear();
    KeyGems.clear();

    // The HUD flight job reads the flying states and moves their transforms; its owner completes it
    // before the buffers go.
    WorldToTranslationUIJob.Complete();
    WorldToTranslationUIJob = {};
    FlyingCurrencyStateHelper::Dispose(FlyingMoney);
    FlyingCurrencyStateHelper::Dispose(FlyingGears);
    FlyingCurrencyStateHelper::Dispose(FlyingKeys);
    EngineHelper::SafeRelease(BagAnimationData);
    BagAnimationItems.Dispose();
    EngineHelper::SafeRelease(CurrencyUICoords);
    // Releases the batches while the vector still holds them; it is emptied only further down. A
    // batch that was not created is passed over.
    for (Engine::TransformBatch& batch : LootPointsHolder) {
        if (batch.IsCreated()) batch.Dispose();
    }
    EngineHelper::SafeRelease(BagExchangeGems.Data);
    BagExchangeGems.Transforms.Dispose();
    EngineHelper::SafeRelease(BagExchangeMoney.Data);
    BagExchangeMoney.Transforms.Dispose();
    EngineHelper::SafeRelease(AnimatedResourceToUIQueue);
    EngineHelper::SafeRelease(LevelEndKeysAnimationData);
    LevelEndKeys.Dispose();
    EngineHelper::SafeRelease(PlayRequests);
    LootPointsHolder.clear();
    Walls.Dispose();
    WallRocks.Dispose();
}

}  // namespace Tessel::Pellow::Systems
