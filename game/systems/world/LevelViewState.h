// The presentation side of a running level: the views that show the battle state's records, the
// flights and animations in progress with their transforms, and the level's scene objects.
// Created once with the global state; a level change clears and refills it in place.
#pragma once

#include <vector>

#include "core/Option.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/gfx/MaterialPropertyBlock.h"
#include "engine/jobs/JobArray.h"
#include "engine/jobs/JobHandle.h"
#include "engine/jobs/JobList.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TransformBatch.h"
#include "game/db/ViewTypes.h"
#include "game/systems/world/AnimatedResourceToUIData.h"
#include "game/systems/world/BagAppearAnimation.h"
#include "game/systems/world/BagExchangeAnimationState.h"
#include "game/systems/world/FlyingCurrencyState.h"
#include "game/systems/world/FlyingItemData.h"
#include "game/systems/world/FlyingResource.h"
#include "game/systems/world/LevelEndKeyAnimationData.h"
#include "game/systems/world/VfxPlayRequest.h"

namespace Tessel::Pellow::Systems {

class LevelViewState {
public:
    template <class T>
    using RefList = std::vector<Engine::Ref<T>>;

    LevelViewState() = default;
    LevelViewState(const LevelViewState&) = delete;
    LevelViewState& operator=(const LevelViewState&) = delete;

    Engine::Ref<View::PlayerViewBase> PlayerView;
    RefList<View::ExchangerView> ExchangerViews;    // same order as the battle state's Exchangers
    RefList<View::ShopView> ShopViews;              // same order as Shops
    RefList<View::SleepPointView> SleepPointViews;  // same order as SleepPoints
    RefList<View::ResourceMachineView> ResourceMachineViews;
    RefList<View::LootPointView> PersistentLootPointViews;
    // Per persistent loot point (same index), the batch of its gem objects.
    std::vector<Engine::TransformBatch> LootPointsHolder;
    RefList<View::ExchangerWorldUI> ExchangersUI;  // labels of exchangers and shops
    RefList<View::ExchangerWorldUI> SleepPointsUI;
    Engine::Ref<View::LevelConditionWorldUI> LevelConditionUI;
    Engine::Ref<View::LevelEndTeleportView> TeleportView;
    Engine::Ref<Engine::Transform> SnowArrowUI;
    Engine::Ref<View::ActionProgressBar> ActionProgressBar;
    Engine::Gfx::MaterialPropertyBlock DefaultBlock;   // scratch block for the progress bar and the labels
    Engine::JobList<FlyingItemData> BagAnimationData;  // same order as BagAnimationItems
    Engine::TransformBatch BagAnimationItems;
    BagExchangeAnimationState BagExchangeGems;
    BagExchangeAnimationState BagExchangeMoney;
    Engine::JobList<LevelEndKeyAnimationData> LevelEndKeysAnimationData;  // same order as LevelEndKeys
    Engine::TransformBatch LevelEndKeys;
    Engine::JobList<AnimatedResourceToUIData> AnimatedResourceToUIQueue;
    Engine::TransformBatch Walls;
    Engine::TransformBatch WallRocks;
    Engine::JobArray<glm::vec3>
        CurrencyUICoords;  // per CurrencyType: its HUD counter in normalised screen coordinates (z = depth)
    std::vector<FlyingResource> LootPointFlyingResources;
    RefList<Engine::Transform> KeyGems;            // same order as the battle state's KeyGemsLoot
    RefList<Engine::ParticleSystem> LevelEffects;  // indexed by VfxType value
    Engine::JobList<VfxPlayRequest> PlayRequests;
    Corvane::Core::Option<BagAppearAnimation> BagAnimation;
    FlyingCurrencyState FlyingMoney;
    FlyingCurrencyState FlyingGears;
    FlyingCurrencyState FlyingKeys;
    Engine::JobHandle WorldToTranslationUIJob;  // the last scheduled job of the HUD flights
    RefList<Engine::GameObject> LevelStuff;     // set aside when the level is torn down
    RefList<Engine::GameObject> Garbage;        // destroyed a few at a time

    // Releases the buffers and batches and empties the view lists; the scene objects themselves stay.
    void Dispose();
};

}  // namespace Tessel::Pellow::Systems
