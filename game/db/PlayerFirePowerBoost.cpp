/*
 * Queues the payment first, then adds both amounts to the melting parameters in the battle state,
 * so the gains of repeated purchases add up.
 */
#include "game/db/PlayerFirePowerBoost.h"

#include "game/GlobalState.h"

namespace Tessel::Pellow {

void PlayerFirePowerBoost::Apply(GlobalState& state) const {
    Charge(state);
    Systems::BattleState& battle = state.BattleState;
    if (!battle.MeltingParams.IsCreated() || battle.MeltingParams.Length() == 0) return;
    Systems::MeltingParams& params = battle.MeltingParamsPtr();
    params.MeltingPowerBonus += _meltingPower;
    params.BaseFireLength += _fireLineLength;
}

}  // namespace Tessel::Pellow
