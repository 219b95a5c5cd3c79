/*
 * Drives a run from the first level to each following one, as a state machine on
 * GlobalState::Phase that Refresh advances by one step per call. BattleWait builds the player, the
 * bag, the first level and the land. BattleProgress and BattlePause alternate as shop popups open
 * and close, with purchases applied only during the pause. A teleport start moves the phase to
 * TeleportAwait, where the next-level event tears the old level down and builds the new one.
 * Requests arrive and results leave through the static event channels, while the handlers share
 * only the state passed in, so the order of calls inside a phase matters.
 */
#include "game/systems/level/LifeCycleSystem.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/base/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/gfx/Camera.h"
#include "engine/jobs/JobArray.h"
#include "engine/scene/Scene.h"
#include "game/db/DbManager.h"
#include "game/events/CompleteExchangeProcessEvent.h"
#include "game/events/CompleteLootProcessEvent.h"
#include "game/events/CompleteMachineFillingProcessEvent.h"
#include "game/events/LevelProgressAnalyticEvent.h"
#include "game/events/PlaySoundEffectEvent.h"
#include "game/events/PlayerBagFlyEvent.h"
#include "game/events/PushPlayerBagEvent.h"
#include "game/events/ResourcesUpdateUIEvent.h"
#include "game/events/SpawnNextLevelEvent.h"
#include "game/events/StartBackgroundMusicEvent.h"
#include "game/events/StartBagExchangeAnimationEvent.h"
#include "game/events/StartTeleportAnimationEvent.h"
#include "game/events/SwapShopTypeEvent.h"
#include "game/events/SyncPlayerBagHideEvent.h"
#include "game/events/SyncPlayerBagShowEvent.h"
#include "game/events/SyncPlayerRotationWithProcessEvent.h"
#include "game/events/SyncPlayerWeaponSwapEvent.h"
#include "game/events/SyncVfxStartEvent.h"
#include "game/events/UIBoostPurchaseEvent.h"
#include "game/events/UIGunSelectedEvent.h"
#include "game/events/UIPopupActionEvent.h"
#include "game/events/UIRefreshLevelEvent.h"
#include "game/events/UIShopStatusUpdateEvent.h"
#include "game/events/UIStoreClickEvent.h"
#include "game/events/UIStoreCloseEvent.h"
#include "game/events/UIStoreRefreshBoostEvent.h"
#include "game/events/UIStoreRefreshGunsEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/frame/FinalizeJobAtNewFrameSystem.h"
#include "game/systems/level/LevelBuilder.h"
#include "game/systems/level/LevelGround.h"
#include "game/systems/pools/PoolKeys.h"
#include "game/systems/snow/SnowMeltingSystem.h"
#include "game/ui/StartPopup.h"
#include "game/view/ActionProgressBar.h"
#include "game/view/ExchangerView.h"
#include "game/view/ExchangerWorldUI.h"
#include "game/view/GunView.h"
#include "game/view/LevelConditionWorldUI.h"
#include "game/view/LevelEndTeleportView.h"
#include "game/view/LootPointView.h"
#include "game/view/PlayerViewBase.h"
#include "game/view/ResourceMachineView.h"
#include "game/view/ShopView.h"
#include "game/view/SleepPointView.h"

namespace Tessel::Pellow::Systems {

namespace {

using Framework::ChannelBus;
using Framework::ChannelHelper;
using UI::PopupAction;
using UI::PopupType;

// Peeks without consuming: the event stays queued until Flush or Pull takes it.
template <class T>
bool Any() {
    return ChannelHelper::CanDrain(ChannelBus<T>::Channel);
}
// Drops everything queued for T at once, so several clicks in one frame count as a single one.
template <class T>
void Flush() {
    ChannelHelper::Flush(ChannelBus<T>::Channel);
}

// A copy of a template's root at the origin, or null when the template is missing.
template <class T>
T* SpawnAtOrigin(const TemplateRef<T>& model) {
    Engine::GameObject* root = model.Template();
    if (root == nullptr) return nullptr;
    Engine::GameObject& copy =
        root->GetScene().Instantiate(*root, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Also null when the template's root has no T, so callers test the result and not only the
    // template.
    return copy.GetComponent<T>();
}

// Goes straight to the object's own scene, unlike the views handed to the garbage list, which are
// kept there for later.
void DestroyNow(Engine::GameObject& object) {
    object.GetScene().Destroy(&object);
}

// A bag item that lands on its slot lies along the bag, turned a quarter about two axes.
const glm::quat BagItemRest{0.5f, -0.5f, -0.5f, 0.5f};  // (w, x, y, z)

}  // namespace

// The phase is read once per call. Every handler of the chosen case therefore runs, even when an
// earlier one changes the phase, and the new phase's handlers start with the next call.
void LifeCycleSystem::Refresh(GlobalState& state) {
    switch (state.Phase) {
        case GamePhase::BattleWait:
            SpawnLevel(state);
            break;
        case GamePhase::BattleProgress:
            UpdateResources(state);
            HandleUIActions(state);
            HandleShopState(state);
            // Runs last, so a teleport start replaces a pause that a shop handler set in the same
            // call.
            HandleTeleportAnimation(state);
            break;
        case GamePhase::BattlePause:
            // Purchases come before the UI actions: a purchase queued together with the close
            // event is still handled here, as the close ends the pause and would leave it waiting
            // for the next one.
            HandleBoosts(state);
            HandleGunAction(state);
            HandleUIActions(state);
            break;
        case GamePhase::TeleportAwait:
            HandleNextLevel(state);
            break;
        // Phases such as FieldObserve pass through untouched; this system idles until the phase is
        // changed elsewhere.
        default:
            break;
    }
}

// Starts a run from nothing: whatever lasts across levels (player, bag, gold, gun, land) is set up
// here, and HandleNextLevel later replaces only the level itself. A missing player record is
// tolerated, leaving the speeds at zero and the views of player and gun out.
void LifeCycleSystem::SpawnLevel(GlobalState& state) {
    BattleState& battle = state.BattleState;
    LevelViewState& view = state.LevelViewState;
    const DbManager& db = state.DbManager();
    const PlayerData* description = db.PlayerDb().Find(0);

    Player& player = battle.ActivePlayerPtr();
    player.Position = glm::vec3(0.0f);
    player.Velocity = 0.0f;
    player.Rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // An all-zero quaternion would be no rotation at all: the figure would shrink towards it as soon
    // as the stick is released, so the resting facing starts as the identity too.
    player.RawRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    PlayerParams& params = battle.ActivePlayerParamsPtr();
    params.MoveSpeed = description != nullptr ? description->Params.MoveSpeed : 0.0f;
    params.MaxProcessVelocity = description != nullptr ? description->Params.MaxProcessVelocity : 0.0f;
    params.BonusSpeed = 0.0f;
    battle.MeltingParamsPtr() = {SnowMeltingSystem::BaseMeltingSpeed, 0.0f,
                                 SnowMeltingSystem::BaseFireLineLength};

    battle.ActiveGun = 0;
    // Holds only while the level is being built; StartFieldObserve below replaces it with
    // FieldObserve before this method returns.
    state.Phase = GamePhase::BattleProgress;

    battle.BagCapacity = InitialBagCapacity;
    // Persistent memory is not freed by itself, so a bag left from an earlier run has to be
    // disposed before the field is overwritten.
    if (battle.PlayerBag.IsCreated()) battle.PlayerBag.Dispose();
    battle.PlayerBag =
        Engine::JobList<CurrencyType>(battle.BagCapacity, Engine::Allocator::Persistent, "PlayerBag");
    battle.Resources[static_cast<int>(CurrencyType::Gold)] = 0;

    View::PlayerViewBase* playerView = description != nullptr ? SpawnAtOrigin(description->View) : nullptr;
    // The view gets the same capacity as BagCapacity above; the two must start out equal.
    if (playerView != nullptr) playerView->Init(InitialBagCapacity);
    view.PlayerView = playerView;
    state.MaxProcessVelocity = params.MaxProcessVelocity;

    Engine::Gfx::Camera* camera = state.Camera().Get();
    // Gun 0 matches the ActiveGun set above. It is created only when there is a player view to
    // hold it, and a missing camera is passed on as null.
    if (const GunDescription* gun = db.GunDb().Find(0); gun != nullptr && playerView != nullptr) {
        if (View::GunView* gunView = SpawnAtOrigin(gun->View())) {
            gunView->Init(camera != nullptr ? &camera->GetTransform() : nullptr);
            playerView->Equip(gunView);
        }
    }

    battle.IslandId = 0;
    battle.Field = Field{};
    battle.CollisionInfo = CollisionInfo{};
    // Comes after the resets above, because SpawnField works on this same state and its results
    // must not be wiped afterwards.
    LevelBuilder::SpawnField(state, battle.IslandId);
    StartFieldObserve(state, ObservePhase::SetupTinyShow);

    if (View::ActionProgressBar* bar = SpawnAtOrigin(db.UIDb().ActionProgressBar())) {
        // The bar starts switched off, since no process is running yet.
        bar->SwitchState(false);
        view.ActionProgressBar = bar;
    }
    ShowInGameHUD();
    // A new player learns how to play first; the level waits behind the screen until a tap.
    UI::StartPopup::RequestShow();
    ChannelBus<Events::StartBackgroundMusicEvent>::Channel +=
        Events::StartBackgroundMusicEvent{BackgroundMusicId};
    // Keeps the camera's starting position; without a camera the stored value stays as it was.
    if (camera != nullptr) state.CameraPosition = camera->GetTransform().Position();

    // The land lives as long as the game scene: it hangs under the scene's root, next to the camera.
    if (const SafeAreaSetup* camp = db.SafeAreaDb().Find(0); camp != nullptr && db.UIDb().SnowPiece()) {
        // Stays null for a missing or unparented camera. An unparented camera is its own root, so
        // using Root() there would make the land move with it.
        Engine::Transform* parent = nullptr;
        if (camera != nullptr && camera->GetTransform().Parent() != nullptr)  // never carried by the camera
            parent = &camera->GetTransform().Root();
        // The snow piece's template serves only to reach the scene. HandleNextLevel does not build
        // land again, which is why the slab is sized for MaxFieldWidth and not for the first
        // level's smaller field.
        LevelGround::Build(db.UIDb().SnowPiece().Template()->GetScene(), parent, *camp,
                           db.UIDb().SnowMeltingSetup(), LevelBuilder::MaxFieldWidth);
    }
}

// Takes at most one kind of action per call, a click before a close. If both are queued, the popup
// opens now and the close, left in its channel, is handled by the next call, because the pause
// phase runs this method too.
void LifeCycleSystem::HandleUIActions(GlobalState& state) {
    if (Any<Events::UIStoreClickEvent>()) {
        Flush<Events::UIStoreClickEvent>();
        // With no active shop the click has already been flushed and has no effect.
        if (state.BattleState.ActiveShop.HasValue) ShowShopPopup(state, state.BattleState.ActiveShop.Value);
        return;
    }
    if (Any<Events::UIStoreCloseEvent>()) {
        Flush<Events::UIStoreCloseEvent>();
        state.Phase = GamePhase::BattleProgress;
        ShowInGameHUD();
    }
}

// Applies every queued enter and leave in order, so the last one decides the active shop. The
// popup opens only when there was no shop before the drain and there is one after it. Entering
// shop 2 and leaving it within one frame opens nothing, and moving from shop 1 straight to shop 2
// changes the active id without a popup.
void LifeCycleSystem::HandleShopState(GlobalState& state) {
    const auto& channel = ChannelBus<Events::SwapShopTypeEvent>::Channel;
    if (!ChannelHelper::CanDrain(channel)) return;
    auto& activeShop = state.BattleState.ActiveShop;
    const bool wasActive = activeShop.HasValue;
    while (true) {
        const auto event = ChannelHelper::Pull(channel);
        if (!event.HasValue) break;
        const bool entered = event.Value.Type != ShopType::None;
        // Sent for each event, not just the last, so the UI also hears of a shop entered and left
        // within one frame.
        ChannelBus<Events::UIShopStatusUpdateEvent>::Channel += Events::UIShopStatusUpdateEvent{entered};
        activeShop = entered ? Corvane::Core::Option<int32_t>(event.Value.ShopId)
                             : Corvane::Core::Option<int32_t>::None;
    }
    if (!wasActive && activeShop.HasValue) ShowShopPopup(state, activeShop.Value);
}

void LifeCycleSystem::ShowShopPopup(GlobalState& state, int shopId) {
    const Engine::JobList<Shop>& shops = state.BattleState.Shops;
    // A shop id from an older level names nothing now; the popup is not opened for it.
    if (shopId < 0 || shopId >= shops.Length()) return;
    // Set only after the id check: pausing without a popup would leave the player nothing to close
    // and so no way back to BattleProgress.
    state.Phase = GamePhase::BattlePause;
    // Any type other than Bonuses opens the gun shop.
    const PopupType type =
        shops[shopId].Type == ShopType::Bonuses ? PopupType::BonusShop : PopupType::GunShop;
    ChannelBus<UIPopupActionEvent>::Channel += UIPopupActionEvent(type, PopupAction::Show, false, false);
}

// Drains all queued purchases. An event for an unknown or unavailable boost is consumed without
// effect.
void LifeCycleSystem::HandleBoosts(GlobalState& state) {
    const auto& channel = ChannelBus<Events::UIBoostPurchaseEvent>::Channel;
    const PlayerBoostDb& boosts = state.DbManager().PlayerBoostDb();
    BattleState& battle = state.BattleState;
    while (true) {
        const auto event = ChannelHelper::Pull(channel);
        if (!event.HasValue) break;
        const int id = event.Value.Id;
        const PlayerBoostBase* boost = boosts.Find(id);
        // Availability is asked again for each event, since the previous Apply may have changed
        // the state. When three purchases are queued and the boost stops being available after the
        // second, the third is dropped.
        if (boost == nullptr || id >= battle.PurchasedBoosts.Length() || !boost->Available(state)) continue;
        boost->Apply(state);
        // A count, not a flag: the same boost can be bought repeatedly, unlike a gun.
        battle.PurchasedBoosts[id] += 1;
        UpdateResources(state);
        ChannelBus<Events::UIStoreRefreshBoostEvent>::Channel += Events::UIStoreRefreshBoostEvent{id};
        ChannelBus<Events::PlaySoundEffectEvent>::Channel +=
            Events::PlaySoundEffectEvent{AudioEffectType::Purchase};
    }
}

// Handles each selection as a free swap or as a purchase that also equips. The refresh and
// purchase sound are sent only for a purchase, while the weapon swap event is sent in both cases.
void LifeCycleSystem::HandleGunAction(GlobalState& state) {
    const auto& channel = ChannelBus<Events::UIGunSelectedEvent>::Channel;
    const GunDb& guns = state.DbManager().GunDb();
    BattleState& battle = state.BattleState;
    while (true) {
        const auto event = ChannelHelper::Pull(channel);
        if (!event.HasValue) break;
        const int id = event.Value.Id;
        const GunDescription* gun = guns.Find(id);
        // Choosing the gun already in hand is ignored, so no needless swap is sent.
        if (gun == nullptr || id >= battle.PurchasedGuns.Length() || id == battle.ActiveGun) continue;
        if (battle.PurchasedGuns[id] == 1) {
            // Owned already: equipping is free.
            battle.ActiveGun = id;
            ChannelBus<Events::SyncPlayerWeaponSwapEvent>::Channel += Events::SyncPlayerWeaponSwapEvent{};
            continue;
        }
        if (!GunDescription::Available(state, *gun)) continue;
        // Paid before the gun is marked as owned; once PurchasedGuns holds 1, later selections
        // take the free branch above.
        GunDescription::Purchase(state, *gun);
        battle.ActiveGun = id;
        battle.PurchasedGuns[id] = 1;
        UpdateResources(state);
        ChannelBus<Events::SyncPlayerWeaponSwapEvent>::Channel += Events::SyncPlayerWeaponSwapEvent{};
        ChannelBus<Events::UIStoreRefreshGunsEvent>::Channel += Events::UIStoreRefreshGunsEvent{id};
        ChannelBus<Events::PlaySoundEffectEvent>::Channel +=
            Events::PlaySoundEffectEvent{AudioEffectType::Purchase};
    }
}

void LifeCycleSystem::ShowInGameHUD() {
    const auto& channel = ChannelBus<UIPopupActionEvent>::Channel;
    // The clear must be queued first, or it would remove the two popups shown after it.
    channel += UIPopupActionEvent(PopupAction::Clear);
    channel += UIPopupActionEvent(PopupType::JoystickInput, PopupAction::Show, false, true);
    channel += UIPopupActionEvent(PopupType::InGameUI, PopupAction::Show, true, true);
}

void LifeCycleSystem::HandleTeleportAnimation(GlobalState& state) {
    if (!ChannelHelper::Pull(ChannelBus<Events::StartTeleportAnimationEvent>::Channel).HasValue) return;
    state.Phase = GamePhase::TeleportAwait;
    // Real time rather than game time, marking the moment the teleport phase began.
    state.PhaseSwitchTime = Engine::Time::RealTimeSinceStartup();
}

// Moves to the next level once the event arrives, and otherwise stays in TeleportAwait. The order
// is fixed: finish the jobs, drop the old events, empty the battle state and the views, and only
// then build.
void LifeCycleSystem::HandleNextLevel(GlobalState& state) {
    if (!ChannelHelper::Pull(ChannelBus<SpawnNextLevelEvent>::Channel).HasValue) return;
    BattleState& battle = state.BattleState;
    const int level = battle.IslandId;
    // Reports the level just finished, with the index read before it is raised: finishing level 0
    // reports 0 and then builds level 1.
    ChannelBus<Events::LevelProgressAnalyticEvent>::Channel +=
        Events::LevelProgressAnalyticEvent(ProgressionStatus::Complete, level);
    battle.IslandId = level + 1;

    // Worker jobs queued this frame may still read the patches and move the gems about to go.
    FinalizeJobAtNewFrameSystem::CompleteQueuedJobs();
    ClearFieldRelativeEvens();
    ClearBattleState(battle);
    ClearViewState(state.LevelViewState);

    LevelBuilder::SpawnField(state, level + 1);
    // Later levels go straight into play, without the field observation that opens the first one.
    state.Phase = GamePhase::BattleProgress;
    // Noted after ClearViewState has filled the garbage list, so the time counts from the newest
    // garbage.
    state.GarbageClearStartTime = Engine::Time::GameTime();

    Engine::JobArray<CurrencyType> keys(1, Engine::Allocator::Temp, Engine::ClearOption::UninitializedMemory,
                                        "NextLevel.UpdatedTypes");
    // ClearBattleState zeroed the keys without telling the UI, so the counter is refreshed here.
    // Gold carries over and needs no update.
    keys[0] = CurrencyType::Keys;
    ChannelBus<Events::ResourcesUpdateUIEvent>::Channel += Events::ResourcesUpdateUIEvent{keys};
    ChannelBus<Events::UIRefreshLevelEvent>::Channel += Events::UIRefreshLevelEvent{};
}

// The player is stopped first, because a speed left over from play would otherwise remain during
// the observation.
void LifeCycleSystem::StartFieldObserve(GlobalState& state, ObservePhase phase) {
    state.BattleState.ActivePlayerPtr().Velocity = 0.0f;
    state.Phase = GamePhase::FieldObserve;
    state.ObserveState.Phase = phase;
}

// Drops events raised by the old level's processes, bag and effects. Left queued, they would be
// applied to the new level, whose lists hold different objects under the same indices.
void LifeCycleSystem::ClearFieldRelativeEvens() {
    Flush<Events::SyncPlayerRotationWithProcessEvent>();
    Flush<Events::CompleteExchangeProcessEvent>();
    Flush<Events::CompleteLootProcessEvent>();
    Flush<Events::CompleteMachineFillingProcessEvent>();
    Flush<Events::SyncPlayerWeaponSwapEvent>();
    Flush<Events::PlayerBagFlyEvent>();
    Flush<Events::PushPlayerBagEvent>();
    Flush<Events::SyncPlayerBagShowEvent>();
    Flush<Events::SyncPlayerBagHideEvent>();
    Flush<Events::StartBagExchangeAnimationEvent>();
    Flush<Events::SyncVfxStartEvent>();
}

// Empties what belongs to one level and leaves the rest of the run alone: bag, gold, purchases and
// the active gun stay.
void LifeCycleSystem::ClearBattleState(BattleState& battleState) {
    battleState.ActiveShop = Corvane::Core::Option<int32_t>::None;
    battleState.ActiveProcess = {};
    battleState.Exchangers.Clear();
    battleState.ResourceMachines.Clear();
    battleState.PersistentLootPoints.Clear();
    battleState.ResourceMachineProcesses.Clear();
    battleState.Shops.Clear();
    battleState.KeyGemsLoot.Clear();
    battleState.SleepPoints.Clear();
    battleState.UsedKeyGems = 0;
    battleState.Resources[static_cast<int>(CurrencyType::Keys)] = 0;

    for (auto& grid : battleState.SnowGrid) {
        // A grid entry may hold no patch.
        if (grid == nullptr) continue;
        if (Engine::Gfx::MeshFilter* holder = grid->Filter.Get()) DestroyNow(holder->GetGameObject());
        // Disposed even when its renderer went first: the patch's buffers and mesh are its own.
        grid->Dispose();
    }
    battleState.SnowGrid.clear();
    battleState.TouchedSnowGrids.Clear();
    battleState.UpdatedSnowGrids.Clear();
    // These two are disposed rather than emptied, so nothing may read them until they are created
    // again.
    battleState.SnowVertexWeights.Dispose();
    battleState.BaseSnowLevels.Dispose();
    battleState.PortalPoint = Corvane::Core::Option<glm::vec3>::None;
}

// Detaches every view of the old level. Some are destroyed at once, some go to the garbage list
// for later, and the walls, rocks and gems return to their pools. The player's view and the items
// already in the bag stay.
void LifeCycleSystem::ClearViewState(LevelViewState& viewState) {
    auto& garbage = viewState.Garbage;

    // The job has to be finished before the containers below change under it.
    viewState.WorldToTranslationUIJob.Complete();
    viewState.LootPointFlyingResources.clear();
    viewState.WorldToTranslationUIJob.Complete();

    ClearExchangeData<FlyingBaseGemRoot>(viewState.BagExchangeGems, garbage);
    ClearExchangeData<FlyingCoinRoot>(viewState.BagExchangeMoney, garbage);
    ClearFlyingStateData<FlyingCoinRoot>(viewState.FlyingMoney, garbage);
    ClearFlyingStateData<FlyingGearRoot>(viewState.FlyingGears, garbage);
    ClearFlyingStateData<FlyingKeysRoot>(viewState.FlyingKeys, garbage);

    viewState.BagAnimation = Corvane::Core::Option<BagAppearAnimation>::None;
    viewState.PlayRequests.Clear();

    // Items still flying into the bag land on their slots at once.
    const View::PlayerViewBase* player = viewState.PlayerView.Get();
    const glm::mat4 toWorld =
        player != nullptr ? player->GetTransform().LocalToWorldMatrix() : glm::mat4(1.0f);
    const glm::quat rotation =
        player != nullptr ? player->GetTransform().Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // Walks backwards so that the item removed is the last one each time: three items go as 2, 1,
    // 0. The swap then moves nothing, and each remaining index still matches its entry in
    // BagAnimationData.
    for (int i = viewState.BagAnimationItems.Length() - 1; i >= 0; --i) {
        if (Engine::Transform* item = viewState.BagAnimationItems[i];
            item != nullptr && i < viewState.BagAnimationData.Length()) {
            const glm::vec3 slot = viewState.BagAnimationData[i].LocalDestination;
            // The slot is local to the player, so w = 1 lets the matrix apply the player's
            // position as well as its rotation. The resting turn is applied first and the player's
            // rotation on top. An item without animation data stays where it is.
            item->SetPositionAndRotation(glm::vec3(toWorld * glm::vec4(slot, 1.0f)), rotation * BagItemRest);
        }
        viewState.BagAnimationItems.RemoveAtSwapBack(i);
    }
    // Cleared only after the loop, which reads the destinations from it.
    viewState.BagAnimationData.Clear();

    DestroyViewArray(viewState.ExchangerViews, garbage);
    DestroyViewArray(viewState.ShopViews, garbage);
    DestroyViewArray(viewState.SleepPointViews, garbage);
    DestroyViewArray(viewState.ResourceMachineViews, garbage);
    DestroyViewArray(viewState.PersistentLootPointViews, garbage);
    DestroyViewArray(viewState.ExchangersUI, garbage);
    DestroyViewArray(viewState.SleepPointsUI, garbage);
    DestroyViewArray(viewState.KeyGems, garbage);
    if (Engine::Transform* arrow = viewState.SnowArrowUI.Get()) garbage.emplace_back(&arrow->GetGameObject());
    viewState.SnowArrowUI = nullptr;

    viewState.AnimatedResourceToUIQueue.Clear();
    viewState.LevelEndKeysAnimationData.Clear();

    // Walls and rocks are many and come back every level: they wait in their pools, switched off.
    ClearTransformsArray<WallModule>(viewState.Walls, garbage);
    ClearTransformsArray<WallRocksModule>(viewState.WallRocks, garbage);
    ClearTransformsArray<LevelEndKeyGemRoot>(viewState.LevelEndKeys, garbage);

    if (View::LevelConditionWorldUI* label = viewState.LevelConditionUI.Get())
        DestroyNow(label->GetGameObject());
    viewState.LevelConditionUI = nullptr;
    if (View::LevelEndTeleportView* teleport = viewState.TeleportView.Get()) {
        // Must come before the destroy, while the view still exists to let go of its keys.
        teleport->ReleaseKeys();
        DestroyNow(teleport->GetGameObject());
    }
    viewState.TeleportView = nullptr;

    for (const auto& effect : viewState.LevelEffects)
        if (Engine::ParticleSystem* instance = effect.Get()) instance->Stop();

    for (Engine::TransformBatch& batch : viewState.LootPointsHolder) {
        // The gems leave the batch before it is disposed, as the batch is what still lists them.
        ClearTransformsArray<FlyingBaseGemRoot>(batch, garbage);
        batch.Dispose();
    }
    viewState.LootPointsHolder.clear();

    for (const auto& object : viewState.LevelStuff)
        if (object) garbage.push_back(object);
    viewState.LevelStuff.clear();
}

}  // namespace Tessel::Pellow::Systems
