#include "game/systems/frame/FrameClearSystem.h"

#include "game/events/PlayCameraShakeEvent.h"
#include "game/events/PlaySoundEffectEvent.h"
#include "game/events/PlayVibrationEvent.h"
#include "game/events/PlayerBagSwapEvent.h"
#include "game/events/ResourcesUpdateUIEvent.h"
#include "game/events/SetupLevelGpuDataEvent.h"
#include "game/events/StartBackgroundMusicEvent.h"
#include "game/events/StopAudioEffectsEvent.h"
#include "game/events/StopBackgroundMusicEvent.h"
#include "game/events/TrackGpuMemoryEvent.h"
#include "game/events/UIIngameClickEvent.h"
#include "game/events/UIStoreRefreshBoostEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"

namespace Tessel::Pellow::Systems {

namespace {

template <class... Events>
void FlushAll() {
    (Framework::ChannelHelper::Flush(Framework::ChannelBus<Events>::Channel), ...);
}

}  // namespace

void FrameClearSystem::Init(GlobalState&) {}

void FrameClearSystem::Refresh(GlobalState&) {
    using namespace Events;
    // Some of these carry frame-arena buffers that die with the frame; none may be taken later. Nobody
    // takes the bag swaps, so they would otherwise pile up holding dead frame memory.
    FlushAll<PlayVibrationEvent, ResourcesUpdateUIEvent, UIIngameClickEvent, PlayCameraShakeEvent,
             PlaySoundEffectEvent, StopAudioEffectsEvent, StartBackgroundMusicEvent, StopBackgroundMusicEvent,
             UIStoreRefreshBoostEvent, TrackGpuMemoryEvent, SetupLevelGpuDataEvent, PlayerBagSwapEvent>();
}

void FrameClearSystem::Dispose(GlobalState&) {}

}  // namespace Tessel::Pellow::Systems
