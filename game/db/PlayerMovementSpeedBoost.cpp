/*
 * Sells base speed at a linearly rising price.
 */
#include "game/db/PlayerMovementSpeedBoost.h"

#include "game/GlobalState.h"

namespace Tessel::Pellow {

int PlayerMovementSpeedBoost::CalculatePrice(int level) const {
    // BasePrice 50 and amount 20 give 50, 70 and 90 at levels 0, 1 and 2.
    return BasePrice + level * Price.Amount;
}

void PlayerMovementSpeedBoost::Apply(GlobalState& state) const {
    Charge(state);
    state.BattleState.ActivePlayerParamsPtr().MoveSpeed += _boostAmount;
}

}  // namespace Tessel::Pellow
