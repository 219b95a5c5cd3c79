/*
 * Trades one currency for another in whole lots, by queueing a resource event instead of changing
 * the counts itself. Exchange reads the holding, UnitsTaken turns it into a number of lots, and
 * both sides of the trade scale by that number. BuildData stands apart from trading and picks what
 * the label shows.
 */
#include "game/db/DefaultResourceExchangerDescription.h"

#include <algorithm>

#include "core/helpers/MemoryHelper.h"
#include "game/GlobalState.h"
#include "game/db/UIDb.h"
#include "game/events/AddResourcesEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/resources/CurrencyHelper.h"

namespace Tessel::Pellow {

using Corvane::Core::Helpers::MemoryHelper;
using Systems::CurrencyHelper;

namespace {

int32_t Held(const GlobalState& state, Systems::MutableCurrencyType currency) {
    return state.BattleState.Resources[static_cast<int>(CurrencyHelper::Into(currency))];
}

}  // namespace

bool DefaultResourceExchangerDescription::CanExchange(const GlobalState& state) const {
    return Held(state, _from.Currency) >= _from.Amount;
}

int DefaultResourceExchangerDescription::UnitsTaken(int held) const {
    // Counted in whole lots: a lot of several units must be paid in full, so a step never charges
    // more than the holding and the count can never go negative.
    const int lots = _from.Amount > 0 ? held / _from.Amount : held;
    // With 5 units per lot, a limit of 3 and 12 held, 12 / 5 gives 2 lots; 40 held gives 8, cut to
    // 3. The outer max turns a negative holding into 0.
    return std::max(0, std::min(_grabOnce, lots));
}

// Below one full lot `taken` is 0 and the event still goes out with zero amounts, so ask
// CanExchange first.
void DefaultResourceExchangerDescription::Exchange(GlobalState& state, int exchangerId) const {
    const int taken = UnitsTaken(Held(state, _from.Currency));

    Events::AddResourcesEvent event;
    event.ToEnqueue = MemoryHelper::Temporal<Systems::ResourceValue>(1);
    event.ToEnqueue[0] = {_to.Amount * taken, CurrencyHelper::Into(_to.Currency)};
    event.ToDequeue = MemoryHelper::Temporal<Systems::ResourceValue>(1);
    // Costs travel as negative amounts: 2 lots of 5 units queue -10.
    event.ToDequeue[0] = {-(_from.Amount * taken), CurrencyHelper::Into(_from.Currency)};
    event.Mutation =
        Systems::ResourceMutation(Systems::ResourceMutationReason::Exchanger, {exchangerId, 0, 0});
    Framework::ChannelBus<Events::AddResourcesEvent>::Channel += event;
}

View::ExchangerUIInfo DefaultResourceExchangerDescription::BuildData(const UIDb& db) const {
    const Systems::MutableCurrencyType icon = _useFromIcon ? _from.Currency : _to.Currency;
    const int32_t amount = _useFromPrice ? _from.Amount : _to.Amount;
    return View::ExchangerUIInfo(db.FindCurrencyTexture(Systems::CurrencyHelper::Into(icon)), amount,
                                 _exchangeCaptionKey, _showCurrency, _showPrice, _uiPlacement);
}

}  // namespace Tessel::Pellow
