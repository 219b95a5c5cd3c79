#include "game/db/GunDescription.h"

#include "game/GlobalState.h"
#include "game/db/PlayerBoostBase.h"

namespace Tessel::Pellow {

bool GunDescription::Available(const GlobalState& state, const GunDescription& gun) {
    const int index = static_cast<int>(gun._price.Currency);
    const Engine::JobArray<int32_t>& counts = state.BattleState.Resources;
    // A currency the counts have no slot for (a broken asset) is never held.
    if (index < 0 || index >= counts.Length()) return false;
    return counts[index] >= gun._price.Amount;
}

void GunDescription::Purchase(GlobalState& state, const GunDescription& gun) {
    const Engine::JobArray<int32_t>& owned = state.BattleState.PurchasedGuns;
    if (gun._id >= 0 && gun._id < owned.Length()) owned[gun._id] = 1;
    SendMoneyMessage(gun._price.Currency, gun._price.Amount);
}

void GunDescription::SendMoneyMessage(Systems::CurrencyType currency, int amount) {
    // Guns and boosts pay the same way.
    PlayerBoostBase::SendMoneyMessage(currency, amount);
}

}  // namespace Tessel::Pellow
