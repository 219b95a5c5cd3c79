/*
 * Works in two steps, both within normal play. A slow player inside a sleep point's circle gets a
 * timed process in the battle state, and when its completion event arrives, a later refresh hides
 * the figure, starts the sleep effect and changes the phase. The completion is handled first and
 * ends the refresh, so no new preparation starts in that frame.
 */
#include "game/systems/sleep/SleepPointActivationSystem.h"

#include "engine/base/Time.h"
#include "game/events/CompleteSleepPrepareProcessEvent.h"
#include "game/events/SyncPlayerRotationWithProcessEvent.h"
#include "game/events/SyncVfxStartEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/processes/SleepPrepareProcess.h"
#include "game/view/PlayerViewBase.h"

namespace Tessel::Pellow::Systems {

using Framework::ChannelBus;
using Framework::ChannelHelper;

void SleepPointActivationSystem::Refresh(GlobalState& state) {
    if (state.Phase != GamePhase::BattleProgress) return;
    BattleState& battle = state.BattleState;

    if (ChannelHelper::Pull(ChannelBus<Events::CompleteSleepPrepareProcessEvent>::Channel).HasValue) {
        state.Phase = GamePhase::SleepAnimation;
        // The cooldown counts from the moment the dream begins, so the dream's own length is part
        // of it. PhaseSwitchTime is what the dream's end is measured against.
        battle.LastSleepTime = Engine::Time::RealTimeSinceStartup();
        state.PhaseSwitchTime = Engine::Time::RealTimeSinceStartup();
        if (View::PlayerViewBase* view = state.LevelViewState.PlayerView.Get()) view->Hide();
        ChannelBus<Events::SyncVfxStartEvent>::Channel +=
            Events::SyncVfxStartEvent(VfxType::Sleep, SleepVfxDuration, 0.0f);
        return;
    }

    // There is a single process slot; starting here while it is taken would overwrite the running
    // interaction.
    if (battle.ActiveProcess.HasValue) return;
    if (Engine::Time::RealTimeSinceStartup() - battle.LastSleepTime < BattleState::SleepPointCooldown) return;
    // Same limit and comparison as the running process's cancel test, so a process is not begun at
    // a speed that would drop it.
    if (battle.ActivePlayerPtr().Velocity > state.MaxProcessVelocity) return;

    const float duration = battle.LootCollectDuration * battle.ProcessSpeedMultiplier;
    const int index = FindSleepPoint(battle);
    if (index >= 0) StartSleepProcess(battle, battle.SleepPoints[index], index, duration);
}

bool SleepPointActivationSystem::LabelsShown(const BattleState& battle) {
    return Engine::Time::RealTimeSinceStartup() - battle.LastSleepTime > BattleState::SleepPointCooldown;
}

// Height is ignored, and where circles overlap the lowest index wins. The rim counts: at distance
// 3 with UseRadiusSq 9, 9 <= 9 holds, and the process that starts there survives its own leave
// test, which drops it above 9.
int SleepPointActivationSystem::FindSleepPoint(const BattleState& battle) {
    const glm::vec3 player = battle.ActivePlayerPtr().Position;
    for (int i = 0; i < battle.SleepPoints.Length(); ++i) {
        const SleepPoint& point = battle.SleepPoints[i];
        const float dz = point.Position.z - player.z;
        const float dx = point.Position.x - player.x;
        if (dz * dz + dx * dx <= point.UseRadiusSq) return i;
    }
    return -1;
}

bool SleepPointActivationSystem::StartSleepProcess(BattleState& state, SleepPoint& sleepPoint, int pointId,
                                                   float duration) {
    // Game time, unlike the real-time cooldown, because the process's end is checked against game
    // time.
    const float now = Engine::Time::GameTime();
    state.ActiveProcess = Corvane::Core::Option<PlayerProcessDescription>(
        PlayerProcessDescription({sleepPoint.Position.x, sleepPoint.Position.z}, sleepPoint.UseRadiusSq, now,
                                 now + duration, ProcessType::SleepPreparation));
    state.WriteActiveProcessData(SleepPrepareProcess{pointId});
    ChannelBus<Events::SyncPlayerRotationWithProcessEvent>::Channel +=
        Events::SyncPlayerRotationWithProcessEvent{ProcessType::SleepPreparation, pointId, {0, 0}};
    return true;
}

}  // namespace Tessel::Pellow::Systems
