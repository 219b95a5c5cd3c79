/*
 * Each frame, carries the battle state over to the scene's views and works off requests that
 * arrive through event channels. Refresh runs the steps in a fixed order; what has to last between
 * frames, such as the running bag animation, the queued effects and the effect instances, lives in
 * the LevelViewState. A bag request only records an animation, which UpdateBagAnimation advances
 * from the next frame on, and an effect request waits in a list until its start time. Init has to
 * run first, because effects are found by their type in the list it fills.
 */
#include "game/systems/world/WorldSyncSystem.h"

#include <cmath>

#include "engine/base/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "game/db/DbManager.h"
#include "game/db/GunDb.h"
#include "game/db/VfxDb.h"
#include "game/events/EnableFlamerEvent.h"
#include "game/events/ForceViewAtPointEvent.h"
#include "game/events/SyncPlayerBagHideEvent.h"
#include "game/events/SyncPlayerBagShowEvent.h"
#include "game/events/SyncPlayerRotationWithProcessEvent.h"
#include "game/events/SyncPlayerWeaponSwapEvent.h"
#include "game/events/SyncVfxStartEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/world/BagFlights.h"
#include "game/view/ActionProgressBar.h"
#include "game/view/ExchangerView.h"
#include "game/view/ExchangerWorldUI.h"
#include "game/view/GunView.h"
#include "game/view/LootPointView.h"
#include "game/view/PlayerViewBase.h"
#include "game/view/ResourceMachineView.h"
#include "game/view/SleepPointView.h"

namespace Tessel::Pellow::Systems {

using Framework::ChannelBus;
using Framework::ChannelHelper;

namespace {

// Gives null both for an index outside the list and for an empty reference, so callers need a
// single check before using the view.
template <class T>
T* At(const LevelViewState::RefList<T>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)].Get();
}

// Falls back to the world origin when there is no view at the index; callers can't tell that from
// a view that really stands there.
template <class T>
glm::vec3 PositionOf(const LevelViewState::RefList<T>& list, int index) {
    const T* view = At(list, index);
    return view == nullptr ? glm::vec3(0.0f) : view->GetTransform().Position();
}

}  // namespace

void WorldSyncSystem::Init(GlobalState& state) {
    const VfxDb& effects = state.DbManager().VfxDb();
    LevelViewState& view = state.LevelViewState;
    // Emptied first so that a repeated Init starts again at index 0 and the index still equals the
    // effect type.
    view.LevelEffects.clear();
    for (int i = 0; i < effects.MaxParticles(); ++i) {
        Engine::ParticleSystem* instance = nullptr;
        // An effect without a template still gets an entry below, a null one. Skipping it would
        // shift later effects, and HandleVfxRequests would play the wrong one for a type.
        if (Engine::GameObject* model = effects.Find(i).Template()) {
            Engine::GameObject& copy =
                model->GetScene().Instantiate(*model, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            // The particle system may sit on the copy's root or deeper in its hierarchy; the root
            // is tried first.
            instance = copy.GetComponent<Engine::ParticleSystem>();
            if (instance == nullptr) instance = copy.GetComponentInChildren<Engine::ParticleSystem>(true);
        }
        view.LevelEffects.emplace_back(instance);
    }
}

// The order matters for the bag. UpdateBagAnimation runs before the show and hide handlers, so a
// new animation is drawn at its start pose for one frame before it moves. Show is handled before
// hide, so when both are requested in the same frame, the hide replaces the show that has just
// started.
void WorldSyncSystem::Refresh(GlobalState& state) {
    SyncPlayer(state);
    SyncWeapon(state);
    SyncProgressBar(state);
    UpdateBagAnimation(state);
    BagFlights::UpdateFlyingResources(state);
    BagFlights::ProcessFlyingBagItems(state);
    BagFlights::ProcessPushBagItems(state);
    HandleBagShowRequest(state);
    HandleBagHideRequest(state);
    BagFlights::HandleBagExchangeAnimation(state);
    BagFlights::ProcessBagExchangeItems(state);
    BagFlights::ProcessLevelEndKeyAnimations(state);
    HandleRotationRequest(state);
    HandleVfxRequests(state);
    if (state.Phase == GamePhase::BattleProgress) SyncSleepPointLabels(state);
}

void WorldSyncSystem::SyncPlayer(GlobalState& state) {
    // The flag is consumed whether or not a figure exists, so a stale flame never shows later.
    const bool flame = ChannelHelper::CanDrain(ChannelBus<Events::EnableFlamerEvent>::Channel);
    ChannelHelper::Flush(ChannelBus<Events::EnableFlamerEvent>::Channel);

    View::PlayerViewBase* view = state.LevelViewState.PlayerView.Get();
    if (view == nullptr) return;
    const BattleState& battle = state.BattleState;
    const Player& player = battle.ActivePlayerPtr();
    view->Refresh(player.Position, player.Rotation, player.Velocity);
    view->SetupInteract(battle.ActiveProcess.HasValue);
    view->SetupFlame(flame);
}

// The request is only a trigger: its content is not read, and the gun comes from the battle
// state's ActiveGun at this moment. Pulling it comes before the checks, so a request that meets no
// figure, gun or template is used up and not retried.
void WorldSyncSystem::SyncWeapon(GlobalState& state) {
    if (!ChannelHelper::Pull(ChannelBus<Events::SyncPlayerWeaponSwapEvent>::Channel).HasValue) return;
    View::PlayerViewBase* view = state.LevelViewState.PlayerView.Get();
    if (view == nullptr) return;
    const GunDescription* gun = state.DbManager().GunDb().Find(state.BattleState.ActiveGun);
    if (gun == nullptr) return;
    Engine::GameObject* model = gun->View().Template();
    if (model == nullptr) return;
    View::GunView* instance = model->GetScene()
                                  .Instantiate(*model, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
                                  .GetComponent<View::GunView>();
    if (instance == nullptr) return;
    Engine::Gfx::Camera* camera = state.Camera().Get();
    // The new gun gets the camera's transform, or null when there is no camera, before the figure
    // takes it over.
    instance->Init(camera == nullptr ? nullptr : &camera->GetTransform());
    view->Equip(instance);
}

void WorldSyncSystem::SyncProgressBar(GlobalState& state) {
    LevelViewState& view = state.LevelViewState;
    View::ActionProgressBar* bar = view.ActionProgressBar.Get();
    if (bar == nullptr) return;
    const BattleState& battle = state.BattleState;
    const bool running = battle.ActiveProcess.HasValue;
    // The bar is told about the idle state too, before the early return; otherwise it would stay
    // switched on after a process ends.
    bar->SwitchState(running);
    if (!running) return;
    // The block is kept in the view state and reused, so values from an earlier use are cleared
    // before the bar fills it.
    view.DefaultBlock.Clear();
    const float fill = battle.ActiveProcess.Value.ProgressFactor(Engine::Time::GameTime());
    bar->Refresh(battle.ActivePlayerPtr().Position, fill, view.DefaultBlock);
}

void WorldSyncSystem::UpdateBagAnimation(GlobalState& state) {
    LevelViewState& view = state.LevelViewState;
    if (!view.BagAnimation.HasValue) return;
    // A copy, because the option it comes from is reset below when the animation ends.
    const BagAppearAnimation animation = view.BagAnimation.Value;
    View::PlayerViewBase* player = view.PlayerView.Get();
    Engine::Transform* root = player == nullptr ? nullptr : player->BagRoot();

    // Share of the time that has passed: an animation from 10.0 to 10.5 seconds stands at 0.5 when
    // the game time is 10.25.
    const float fraction =
        (Engine::Time::GameTime() - animation.StartTime) / (animation.EndTime - animation.StartTime);
    // The end pose is written exactly, since a frame rarely falls on the end time. A hidden bag is
    // deactivated only here, so it stays visible while it shrinks or moves away. The animation is
    // cleared even without a figure, so it can't be left running.
    if (fraction >= 1.0f) {
        if (root != nullptr) {
            root->SetLocalPosition(animation.PositionTo);
            root->SetLocalScale(glm::vec3(animation.ScaleTo));
            if (animation.Hide == 1) root->GetGameObject().SetActive(false);
        }
        view.BagAnimation = Corvane::Core::Option<BagAppearAnimation>::None;
        return;
    }
    if (root == nullptr) return;
    // A zero-length animation divides 0 by 0 at its first frame: show it finished.
    const float f = std::isnan(fraction) ? 1.0f : glm::clamp(fraction, 0.0f, 1.0f);
    // Smoothstep: slow at both ends and fastest in the middle. For example, f = 0.25 gives 0.0625
    // * 2.5 = 0.156, and f = 0.5 gives 0.5.
    const float s = f * f * (3.0f - 2.0f * f);
    root->SetLocalPosition(animation.PositionFrom + (animation.PositionTo - animation.PositionFrom) * s);
    root->SetLocalScale(glm::vec3(animation.ScaleFrom + (animation.ScaleTo - animation.ScaleFrom) * s));
}

// Replaces any running animation, and does not continue from its current pose. The start pose is
// set at once because UpdateBagAnimation has already run this frame and would leave the old pose
// on screen until the next one. Without a figure, the animation is still recorded and simply runs
// out.
void WorldSyncSystem::StartBagAnimation(GlobalState& state, glm::vec4 from, glm::vec4 to, float duration,
                                        bool hide) {
    LevelViewState& view = state.LevelViewState;
    if (View::PlayerViewBase* player = view.PlayerView.Get()) {
        if (Engine::Transform* root = player->BagRoot()) {
            root->SetLocalPosition(glm::vec3(from));
            root->SetLocalScale(glm::vec3(from.w));
        }
    }
    const float now = Engine::Time::GameTime();
    view.BagAnimation = Corvane::Core::Option<BagAppearAnimation>(
        BagAppearAnimation(glm::vec3(from), from.w, glm::vec3(to), to.w, now, now + duration, hide));
}

void WorldSyncSystem::HandleBagShowRequest(GlobalState& state) {
    if (!ChannelHelper::Pull(ChannelBus<Events::SyncPlayerBagShowEvent>::Channel).HasValue) return;
    LevelViewState& view = state.LevelViewState;
    // A show that is already running goes on undisturbed, while a running hide is replaced.
    if (view.BagAnimation.HasValue && view.BagAnimation.Value.Hide == 0) return;
    View::PlayerViewBase* player = view.PlayerView.Get();
    if (player == nullptr) return;
    // A finished hide leaves the root inactive, so it must be switched on before the animation can
    // be seen.
    if (Engine::Transform* root = player->BagRoot()) root->GetGameObject().SetActive(true);
    StartBagAnimation(state, player->BagHideData(), player->BagStayData(), player->BagAnimationDuration(),
                      false);
}

void WorldSyncSystem::HandleBagHideRequest(GlobalState& state) {
    if (!ChannelHelper::Pull(ChannelBus<Events::SyncPlayerBagHideEvent>::Channel).HasValue) return;
    LevelViewState& view = state.LevelViewState;
    // Mirror of the show case: a running hide is kept, a running show is cut off.
    if (view.BagAnimation.HasValue && view.BagAnimation.Value.Hide == 1) return;
    View::PlayerViewBase* player = view.PlayerView.Get();
    if (player == nullptr) return;
    StartBagAnimation(state, player->BagStayData(), player->BagHideData(), player->BagAnimationDuration(),
                      true);
}

// Turns the process the player has begun into a facing direction and passes it on as another
// event. The direction is the ground-plane offset from player to target, with height dropped and
// the length not normalised: a player at (2, 0, 3) and a target at (5, 1, 7) give (3, 4). The
// entity id is an index into the view list of its process type.
void WorldSyncSystem::HandleRotationRequest(GlobalState& state) {
    const auto request = ChannelHelper::Pull(ChannelBus<Events::SyncPlayerRotationWithProcessEvent>::Channel);
    if (!request.HasValue) return;
    const LevelViewState& view = state.LevelViewState;
    const View::PlayerViewBase* player = view.PlayerView.Get();
    const glm::vec3 p = player == nullptr ? glm::vec3(0.0f) : player->GetTransform().Position();
    const int id = request.Value.EntityId;

    glm::vec3 target{0.0f};
    switch (request.Value.ProcessType) {
        case ProcessType::Exchange:
            target = PositionOf(view.ExchangerViews, id);
            break;
        case ProcessType::ResourceFill:
            target = PositionOf(view.ResourceMachineViews, id);
            break;
        case ProcessType::SleepPreparation:
            target = PositionOf(view.SleepPointViews, id);
            break;
        case ProcessType::LootCollect:
            if (id >= 0 && id < static_cast<int>(view.LootPointsHolder.size())) {
                const Engine::TransformBatch& heap = view.LootPointsHolder[static_cast<size_t>(id)];
                // The gem at the end of the heap is the one to face; the length check keeps the
                // index from becoming -1 on an empty heap.
                if (heap.Length() > 0)
                    if (const Engine::Transform* gem = heap[heap.Length() - 1]) target = gem->Position();
            }
            break;
        default:
            // No target to face: look straight ahead.
            ChannelBus<Events::ForceViewAtPointEvent>::Channel += Events::ForceViewAtPointEvent{{0.0f, 1.0f}};
            return;
    }
    ChannelBus<Events::ForceViewAtPointEvent>::Channel +=
        Events::ForceViewAtPointEvent{{target.x - p.x, target.z - p.z}};
}

void WorldSyncSystem::HandleVfxRequests(GlobalState& state) {
    LevelViewState& view = state.LevelViewState;
    const float now = Engine::Time::GameTime();
    // At most one new request is taken per frame. It is queued before the walk below, so one with
    // a delay of 0 already plays in this frame.
    if (const auto request = ChannelHelper::Pull(ChannelBus<Events::SyncVfxStartEvent>::Channel);
        request.HasValue) {
        view.PlayRequests.Add(
            VfxPlayRequest(request.Value.Type, request.Value.Duration, now + request.Value.Delay));
    }
    // A request swapped into a freed place waits for the next frame's walk.
    for (int i = 0; i < view.PlayRequests.Length(); ++i) {
        // Copied before the removal, which puts the last request into this place. With A due, B
        // waiting and C due, A is removed at index 0, C moves there, the walk goes on to B at
        // index 1 and ends, and C plays in the next frame.
        const VfxPlayRequest request = view.PlayRequests[i];
        if (request.StartTime > now) continue;
        view.PlayRequests.RemoveAtSwapBack(i);
        // A type without an instance is dropped quietly, as its request has already left the list.
        if (Engine::ParticleSystem* effect = At(view.LevelEffects, static_cast<int>(request.Type)))
            effect->Play(true);
    }
}

// Labels are hidden for the cooldown after a sleep and shown once more than 15 seconds have
// passed; at exactly 15 they are still hidden. The time is real time, unlike the game time used by
// the other steps here.
void WorldSyncSystem::SyncSleepPointLabels(GlobalState& state) {
    LevelViewState& view = state.LevelViewState;
    if (view.SleepPointsUI.empty()) return;
    const bool ready =
        Engine::Time::RealTimeSinceStartup() - state.BattleState.LastSleepTime > SleepLabelCooldown;
    const View::ExchangerWorldUI* first = view.SleepPointsUI.front().Get();
    // The first label stands for the whole list, which works as long as the labels are switched
    // together. It saves walking the list in frames where nothing changes.
    if (first == nullptr || first->GetGameObject().ActiveSelf() == ready) return;
    for (const auto& label : view.SleepPointsUI)
        if (View::ExchangerWorldUI* ui = label.Get()) ui->GetGameObject().SetActive(ready);
}

// Data.x is an index into the view list that the reason selects. Exchangers and machines add their
// own spawn offset to their position, while loot points and key gems are taken where they lie.
glm::vec3 WorldSyncSystem::ResourceMutationToUISpawnPosition(const LevelViewState& viewState,
                                                             const ResourceMutation& mutation) {
    const int index = mutation.Data.x;
    switch (mutation.Reason) {
        case ResourceMutationReason::Exchanger:
            if (const View::ExchangerView* v = At(viewState.ExchangerViews, index))
                return v->GetTransform().Position() + v->LocalItemSpawnOffset();
            return glm::vec3(0.0f);
        case ResourceMutationReason::ResourceFill:
            if (const View::ResourceMachineView* v = At(viewState.ResourceMachineViews, index))
                return v->GetTransform().Position() + v->LocalItemSpawnOffset();
            return glm::vec3(0.0f);
        case ResourceMutationReason::Loot:
            return PositionOf(viewState.PersistentLootPointViews, index);
        case ResourceMutationReason::Key:
            if (const Engine::Transform* gem = At(viewState.KeyGems, index)) return gem->Position();
            return glm::vec3(0.0f);
        default:
            return glm::vec3(0.0f);
    }
}

// Only exchangers and machines receive objects in the world. For other reasons, and for a missing
// view, the result is zero throughout, including the scale in w.
glm::vec4 WorldSyncSystem::ResourceMutationToDestinationPosition(const GlobalState& state,
                                                                 const ResourceMutation& mutation) {
    const LevelViewState& viewState = state.LevelViewState;
    const int index = mutation.Data.x;
    switch (mutation.Reason) {
        case ResourceMutationReason::Exchanger:
            if (const View::ExchangerView* v = At(viewState.ExchangerViews, index))
                return glm::vec4(v->GetTransform().Position() + v->LocalItemSpawnOffset(), v->ReceiveScale());
            return glm::vec4(0.0f);
        case ResourceMutationReason::ResourceFill:
            if (const View::ResourceMachineView* v = At(viewState.ResourceMachineViews, index))
                return glm::vec4(v->GetTransform().Position() + v->LocalItemSpawnOffset(), v->ReceiveScale());
            return glm::vec4(0.0f);
        default:
            return glm::vec4(0.0f);
    }
}

}  // namespace Tessel::Pellow::Systems
