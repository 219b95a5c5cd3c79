#include "game/systems/exchange/ExchangeSystem.h"

#include "engine/base/Time.h"
#include "game/db/DbManager.h"
#include "game/db/ExchangerDb.h"
#include "game/events/PlaySoundEffectEvent.h"
#include "game/framework/ChannelBus.h"

namespace Tessel::Pellow::Systems {

void ExchangeSystem::Refresh(GlobalState& state) {
    if (state.Phase != GamePhase::BattleProgress) return;
    BattleState& battle = state.BattleState;
    if (!battle.CanExchange() || !battle.CanStartProcess()) return;

    const int index = FindExchanger(state);
    if (index < 0) return;
    const ExchangerDescriptionBase* description =
        state.DbManager().ExchangerDb().Find(battle.Exchangers[index].DbId);
    battle.LastProcessDataTime = Engine::Time::RealTimeSinceStartup();
    description->Exchange(state, index);
    // Every step pays out, so a drain at the exchanger is a run of clinks, one per trade.
    Framework::ChannelBus<Events::PlaySoundEffectEvent>::Channel +=
        Events::PlaySoundEffectEvent{AudioEffectType::Coins};
}

int ExchangeSystem::FindExchanger(const GlobalState& state) {
    const BattleState& battle = state.BattleState;
    const glm::vec3 player = battle.ActivePlayerPtr().Position;
    const ExchangerDb& db = state.DbManager().ExchangerDb();
    for (int i = 0; i < battle.Exchangers.Length(); ++i) {
        const Exchanger& exchanger = battle.Exchangers[i];
        const float dz = exchanger.Position.y - player.z;
        const float dx = exchanger.Position.x - player.x;
        if (dz * dz + dx * dx > exchanger.UseRadiusSq) continue;
        // A record naming no description cannot trade; the level builder never places one.
        const ExchangerDescriptionBase* description = db.Find(exchanger.DbId);
        if (description != nullptr && description->CanExchange(state)) return i;
    }
    return -1;
}

}  // namespace Tessel::Pellow::Systems
