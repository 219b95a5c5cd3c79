/*
 * Times the dream from PhaseSwitchTime on the real-time clock and fires once per dream, since
 * leaving the SleepAnimation phase makes the first check turn later frames away.
 */
#include "game/systems/sleep/SleepDreamAnimationSystem.h"

#include "engine/base/Time.h"
#include "game/view/PlayerViewBase.h"

namespace Tessel::Pellow::Systems {

void SleepDreamAnimationSystem::Refresh(GlobalState& state) {
    if (state.Phase != GamePhase::SleepAnimation) return;
    if (Engine::Time::RealTimeSinceStartup() - state.PhaseSwitchTime < DreamDuration) return;

    state.Phase = GamePhase::BattleProgress;
    state.BattleState.ActivePlayerParamsPtr().BonusSpeed = WakeUpBonusSpeed;
    if (View::PlayerViewBase* view = state.LevelViewState.PlayerView.Get()) view->Show();
}

}  // namespace Tessel::Pellow::Systems
