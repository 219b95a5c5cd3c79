/*
 * Decides whether a boost can be bought and queues its payment. Available and Charge both take the
 * price from the virtual CalculatePrice at the current Level, so a kind that overrides it changes
 * the check and the charge together. The purchase and currency counts are only read here.
 */
#include "game/db/PlayerBoostBase.h"

#include "core/helpers/MemoryHelper.h"
#include "game/GlobalState.h"
#include "game/events/AddResourcesEvent.h"
#include "game/framework/ChannelBus.h"

namespace Tessel::Pellow {

namespace {

// A currency the counts have no slot for (a broken asset) is never held.
int Held(const GlobalState& state, Systems::CurrencyType currency) {
    const int index = static_cast<int>(currency);
    const Engine::JobArray<int32_t>& counts = state.BattleState.Resources;
    return index >= 0 && index < counts.Length() ? counts[index] : 0;
}

}  // namespace

int PlayerBoostBase::Level(const GlobalState& state) const {
    const Engine::JobArray<int32_t>& purchased = state.BattleState.PurchasedBoosts;
    // An id outside the purchase list reads as level 0, the same as a boost not bought yet.
    return _id >= 0 && _id < purchased.Length() ? purchased[_id] : 0;
}

bool PlayerBoostBase::Available(const GlobalState& state, const PlayerBoostBase& boost) {
    const int level = boost.Level(state);
    // With a quantity of 3, levels 0 to 2 pass and level 3 is refused; a quantity of 0 is never
    // available.
    if (level >= boost._quantity) return false;
    return Held(state, boost.Price.Currency) >= boost.CalculatePrice(level);
}

bool PlayerBoostBase::Available(const GlobalState& state) const {
    return Available(state, *this);
}

int PlayerBoostBase::CalculatePrice(int) const {
    return Price.Amount;
}

void PlayerBoostBase::SendMoneyMessage(Systems::CurrencyType currency, int amount) {
    Events::AddResourcesEvent event;
    // A payment only: the gains stay unallocated.
    event.ToDequeue = Corvane::Core::Helpers::MemoryHelper::Temporal<Systems::ResourceValue>(1);
    // Callers pass the price as a positive number and the sign is turned here: 30 is queued as
    // -30.
    event.ToDequeue[0] = {-amount, currency};
    event.Mutation = Systems::ResourceMutation(Systems::ResourceMutationReason::Internal, {0, 0, 0});
    Framework::ChannelBus<Events::AddResourcesEvent>::Channel += event;
}

void PlayerBoostBase::Charge(const GlobalState& state) const {
    SendMoneyMessage(Price.Currency, CalculatePrice(Level(state)));
}

}  // namespace Tessel::Pellow
