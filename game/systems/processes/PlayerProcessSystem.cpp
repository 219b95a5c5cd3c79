/*
 * Each frame the running process goes through three tests in a fixed order: speed, distance, end
 * time. Failing either of the first two empties the battle state's process slot silently; passing
 * the last empties it and pushes one event picked by the process type. With an empty slot nothing
 * happens.
 */
#include "game/systems/processes/PlayerProcessSystem.h"

#include "core/Option.h"
#include "engine/base/Time.h"
#include "game/events/CompleteExchangeProcessEvent.h"
#include "game/events/CompleteLootProcessEvent.h"
#include "game/events/CompleteMachineFillingProcessEvent.h"
#include "game/events/CompleteSleepPrepareProcessEvent.h"
#include "game/framework/ChannelBus.h"

namespace Tessel::Pellow::Systems {

using Framework::ChannelBus;

void PlayerProcessSystem::Refresh(GlobalState& state) {
    HandleActiveProcess(state.BattleState, state.MaxProcessVelocity, Engine::Time::GameTime());
}

void PlayerProcessSystem::HandleActiveProcess(BattleState& battleState, float maxProcessVelocity, float now) {
    if (!battleState.ActiveProcess.HasValue) return;
    PlayerProcessDescription& process = battleState.ActiveProcess.Value;
    const Player& player = battleState.ActivePlayerPtr();

    // The limit itself is allowed. Both cancel tests come before the time test, so a player who
    // strays in the very frame the time runs out gets no completion.
    if (player.Velocity > maxProcessVelocity) {
        CancelActiveProcess(process);
        battleState.ActiveProcess = Corvane::Core::Option<PlayerProcessDescription>::None;
        return;
    }
    // Center is a ground-plane pair, so its y is compared with the player's world z; height plays
    // no part.
    const float dz = process.Center.y - player.Position.z;
    const float dx = process.Center.x - player.Position.x;
    if (dz * dz + dx * dx > process.LeaveRadiusSq) {
        CancelActiveProcess(process);
        battleState.ActiveProcess = Corvane::Core::Option<PlayerProcessDescription>::None;
        return;
    }
    // With EndTime 12.0, a frame at exactly 12.0 still waits and one at 12.02 completes.
    if (now <= process.EndTime) return;

    // Cleared before the event goes out, so every later system of this frame sees the player free.
    PlayerProcessDescription finished = process;
    battleState.ActiveProcess = Corvane::Core::Option<PlayerProcessDescription>::None;
    CompleteActiveProcess(finished);
}

void PlayerProcessSystem::CancelActiveProcess(PlayerProcessDescription&) {}

// The events carry no fields, so they tell which kind finished, not where. A new process type
// needs its own case, or its process would end unannounced.
void PlayerProcessSystem::CompleteActiveProcess(PlayerProcessDescription& process) {
    switch (process.Type) {
        case ProcessType::Exchange:
            ChannelBus<Events::CompleteExchangeProcessEvent>::Channel +=
                Events::CompleteExchangeProcessEvent{};
            break;
        case ProcessType::ResourceFill:
            ChannelBus<Events::CompleteMachineFillingProcessEvent>::Channel +=
                Events::CompleteMachineFillingProcessEvent{};
            break;
        case ProcessType::LootCollect:
            ChannelBus<Events::CompleteLootProcessEvent>::Channel += Events::CompleteLootProcessEvent{};
            break;
        case ProcessType::SleepPreparation:
            ChannelBus<Events::CompleteSleepPrepareProcessEvent>::Channel +=
                Events::CompleteSleepPrepareProcessEvent{};
            break;
    }
}

}  // namespace Tessel::Pellow::Systems
