#include "game/db/PlayerProcessSpeedBoost.h"

#include "game/GlobalState.h"

namespace Tessel::Pellow {

void PlayerProcessSpeedBoost::Apply(GlobalState& state) const {
    Charge(state);
    // Replaced, not multiplied: a second purchase leaves the factor where the first put it.
    state.BattleState.ProcessSpeedMultiplier = _boostAmount;
}

}  // namespace Tessel::Pellow
