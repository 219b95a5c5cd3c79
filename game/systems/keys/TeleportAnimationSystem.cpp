#include "game/systems/keys/TeleportAnimationSystem.h"

#include "engine/base/Time.h"
#include "game/events/SpawnNextLevelEvent.h"
#include "game/framework/ChannelBus.h"

namespace Tessel::Pellow::Systems {

void TeleportAnimationSystem::Refresh(GlobalState& state) {
    if (state.Phase != GamePhase::TeleportAwait) return;
    // Every frame of the phase: the movement step would otherwise let the joystick move the player.
    state.BattleState.ActivePlayerPtr().Velocity = 0.0f;
    if (Engine::Time::RealTimeSinceStartup() - state.PhaseSwitchTime < TeleportDuration) return;
    // The life cycle takes it next frame and leaves this phase, so it goes out once.
    Framework::ChannelBus<SpawnNextLevelEvent>::Channel += SpawnNextLevelEvent{};
}

}  // namespace Tessel::Pellow::Systems
