#include "game/db/PlayerBagBoost.h"

#include "game/GlobalState.h"
#include "game/view/PlayerViewBase.h"

namespace Tessel::Pellow {

void PlayerBagBoost::Apply(GlobalState& state) const {
    Systems::BattleState& battle = state.BattleState;
    battle.BagCapacity += _extend;
    // Room for the new slots now, so filling them later in play never grows the list mid-frame.
    if (battle.PlayerBag.IsCreated()) battle.PlayerBag.Reserve(battle.BagCapacity);
    if (View::PlayerViewBase* view = state.LevelViewState.PlayerView.Get())
        view->ResizeBag(battle.BagCapacity);
    Charge(state);
}

}  // namespace Tessel::Pellow
