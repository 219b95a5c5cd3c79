/*
 * Checks at compile time that the listed event types are plain records which can be copied as
 * bytes, dropped without a destructor and made without arguments. Nothing here runs: a type that
 * breaks one of these conditions stops the build.
 */
#include "game/events/Events.h"

#include <type_traits>

namespace {

namespace Events = Tessel::Pellow::Events;
namespace Pellow = Tessel::Pellow;

// Channels copy events byte for byte and frame clears drop them without running destructors, so an
// event that owned memory (a std::string, a std::vector) would leak or copy its heap on every push.
template <typename... T>
constexpr bool AllPlainRecords = ((std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T> &&
                                   std::is_default_constructible_v<T>)&&...);

// The list is kept by hand, so a new event type is checked only once it is added here. The
// conditions are folded with &&, so one failing type fails the whole assertion. AddResourcesEvent
// passes although it refers to arrays, because it holds only handles to them; dropping such an
// event therefore frees no buffer, and releasing it is left to whoever owns or takes it.
static_assert(
    AllPlainRecords<
        Events::AddResourcesEvent, Events::CompleteExchangeProcessEvent, Events::CompleteJobAtFrameStartEvent,
        Events::CompleteLootProcessEvent, Events::CompleteMachineFillingProcessEvent,
        Events::CompleteSleepPrepareProcessEvent, Events::EnableFlamerEvent, Events::ForcePlaceCameraEvent,
        Events::ForceViewAtPointEvent, Events::LevelProgressAnalyticEvent, Events::PlayCameraShakeEvent,
        Events::PlaySoundEffectEvent, Events::PlayVibrationEvent, Events::PlayerBagFlyEvent,
        Events::PlayerBagSwapEvent, Events::PushPlayerBagEvent, Events::ResourcesUpdateUIEvent,
        Events::SetupLevelGpuDataEvent, Pellow::SpawnNextLevelEvent, Events::SpawnWorldToUIAnimationEvent,
        Events::StartBackgroundMusicEvent, Events::StartBagExchangeAnimationEvent,
        Events::StartNextExchangeEvent, Events::StartTeleportAnimationEvent, Events::StopAudioEffectsEvent,
        Events::StopBackgroundMusicEvent, Events::StreamResourceRequest, Events::SwapShopTypeEvent,
        Events::SyncPlayerBagHideEvent, Events::SyncPlayerBagShowEvent,
        Events::SyncPlayerRotationWithProcessEvent, Events::SyncPlayerWeaponSwapEvent,
        Events::SyncVfxStartEvent, Events::TrackGpuMemoryEvent, Events::TutorialClickedEvent,
        Events::UIBoostPurchaseEvent, Events::UIGunSelectedEvent, Events::UIIngameClickEvent,
        Events::UIJoystickInputEvent, Events::UIPlayBounceResourceEvent, Pellow::UIPopupActionEvent,
        Events::UIRefreshLevelEvent, Events::UIRestartClickEvent, Events::UIShopStatusUpdateEvent,
        Events::UIStoreClickEvent, Events::UIStoreCloseEvent, Events::UIStoreRefreshBoostEvent,
        Events::UIStoreRefreshGunsEvent>);

}  // namespace
