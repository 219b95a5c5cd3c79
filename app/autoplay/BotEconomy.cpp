/*
 * Turns the current wallet, purchase records and price tables into spending answers. Nothing is
 * kept between calls, so each result holds for the state passed in at that moment. The searches
 * share one pattern: walk a table by id, skip what is missing or already owned, and keep the
 * lowest price or stop at the first match. GoldReserve feeds WantBoost, which in turn decides
 * AnyBoostAffordable, so a change to the reserve shifts both.
 */
#include "app/autoplay/BotEconomy.h"

#include "game/GlobalState.h"
#include "game/db/DbManager.h"
#include "game/db/GunDb.h"
#include "game/db/PlayerBoostDb.h"

namespace Tessel::Pellow::App::BotEconomy {

using Systems::BattleState;
using Systems::CurrencyType;

int Count(const BattleState& battle, CurrencyType currency) {
    return battle.Resources[static_cast<int>(currency)];
}

// Only the cheapest open purchase counts. With 3 gears and prices of 5 and 8 the result is 2; with
// 6 gears it is 0, although the item for 8 is still out of reach.
int GearsWanted(const GlobalState& state) {
    const BattleState& battle = state.BattleState;
    const int gears = Count(battle, CurrencyType::Gears);
    int cheapest = 0;
    const auto consider = [&](int price) {
        // Zero in `cheapest` means nothing was found yet, so prices of zero or less have to be
        // left out here.
        if (price > 0 && (cheapest == 0 || price < cheapest)) cheapest = price;
    };
    const auto& boosts = state.DbManager().PlayerBoostDb();
    // A boost at its full quantity has no next level to save for. The others are priced at their
    // current level, which is the level the next purchase starts from.
    for (int id = 0; id < boosts.Length(); ++id)
        if (const PlayerBoostBase* boost = boosts.Find(id); boost != nullptr &&
                                                            boost->Currency() == CurrencyType::Gears &&
                                                            boost->Level(state) < boost->Quantity())
            consider(boost->CalculatePrice(boost->Level(state)));
    const auto& guns = state.DbManager().GunDb();
    for (int id = 1; id < guns.Length(); ++id)
        if (const GunDescription* gun = guns.Find(id);
            gun != nullptr && gun->Price().Currency == CurrencyType::Gears && battle.PurchasedGuns[id] == 0)
            consider(gun->Price().Amount);
    return cheapest > gears ? cheapest - gears : 0;
}

// The early return puts first levels before guns: a single gold boost still at level 0 frees all
// the gold. Otherwise the cheapest unowned gold gun sets the reserve, or 0 when there is none.
int GoldReserve(const GlobalState& state) {
    const BattleState& battle = state.BattleState;
    const auto& boosts = state.DbManager().PlayerBoostDb();
    for (int id = 0; id < boosts.Length(); ++id)
        if (const PlayerBoostBase* boost = boosts.Find(id); boost != nullptr &&
                                                            boost->Currency() == CurrencyType::Gold &&
                                                            boost->Quantity() > 0 && boost->Level(state) == 0)
            return 0;
    int cheapest = 0;
    const auto& guns = state.DbManager().GunDb();
    for (int id = 1; id < guns.Length(); ++id)
        if (const GunDescription* gun = guns.Find(id); gun != nullptr && battle.PurchasedGuns[id] == 0 &&
                                                       gun->Price().Currency == CurrencyType::Gold &&
                                                       (cheapest == 0 || gun->Price().Amount < cheapest))
            cheapest = gun->Price().Amount;
    return cheapest;
}

// Boosts in other currencies skip the reserve. With 120 gold and a reserve of 90, a boost for 30
// leaves exactly 90 and is wanted; one for 31 leaves 89 and is not.
bool WantBoost(const GlobalState& state, const PlayerBoostBase& boost) {
    if (!boost.Available(state)) return false;
    if (boost.Currency() != CurrencyType::Gold) return true;
    const int gold = Count(state.BattleState, CurrencyType::Gold);
    return gold - boost.CalculatePrice(boost.Level(state)) >= GoldReserve(state);
}

bool AnyBoostAffordable(const GlobalState& state) {
    const auto& boosts = state.DbManager().PlayerBoostDb();
    for (int id = 0; id < boosts.Length(); ++id)
        if (const PlayerBoostBase* boost = boosts.Find(id); boost != nullptr && WantBoost(state, *boost))
            return true;
    return false;
}

// No reserve applies here, since the gold kept back is meant for a gun.
bool AnyGunAffordable(const GlobalState& state) {
    const auto& guns = state.DbManager().GunDb();
    for (int id = 1; id < guns.Length(); ++id)
        if (const GunDescription* gun = guns.Find(id); gun != nullptr &&
                                                       state.BattleState.PurchasedGuns[id] == 0 &&
                                                       GunDescription::Available(state, *gun))
            return true;
    return false;
}

}  // namespace Tessel::Pellow::App::BotEconomy
