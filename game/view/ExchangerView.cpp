/*
 * The plain building's set-up hook, which ignores the battle state and changes nothing.
 */
#include "game/view/ExchangerView.h"

namespace Tessel::Pellow::View {

void ExchangerView::Init(Systems::BattleState&) {}

}  // namespace Tessel::Pellow::View
