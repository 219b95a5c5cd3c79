// The autoplay bot's spending rules, read from the game state and the configuration: what it buys
// next, what it saves for and how many gears it still lacks. Used by its choice of errands and by its
// taps on the shop screens, so both follow the same plan.
#pragma once

#include "game/systems/resources/CurrencyType.h"

namespace Tessel::Pellow {
class GlobalState;
class PlayerBoostBase;
}  // namespace Tessel::Pellow

namespace Tessel::Pellow::Systems {
class BattleState;
}

namespace Tessel::Pellow::App::BotEconomy {

int Count(const Systems::BattleState& battle, Systems::CurrencyType currency);
// The gears still missing for the cheapest thing that is sold for gears and not bought yet; 0 when
// nothing is, or when the gears already cover it.
int GearsWanted(const GlobalState& state);
// Gold kept back for a gun. Once every boost sold for gold has its first level, a better gun melts
// more snow than further boost levels would: the gold goes into the cheapest gun not owned yet.
int GoldReserve(const GlobalState& state);
// A boost the bot buys now: sold, paid for, and, if it costs gold, leaving the gun's reserve whole.
bool WantBoost(const GlobalState& state, const PlayerBoostBase& boost);
bool AnyBoostAffordable(const GlobalState& state);
// A gun not owned yet that the wallet pays for.
bool AnyGunAffordable(const GlobalState& state);

}  // namespace Tessel::Pellow::App::BotEconomy
