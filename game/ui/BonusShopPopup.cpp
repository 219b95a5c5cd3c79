/*
 * Shows the boost table as shop rows and keeps them current while the popup is open. Init takes
 * rows from the pool in id order, Refresh redraws those named by refresh events, and Dispose hands
 * them back. The path depends on a row's index in _inUseItems being its boost id.
 */
#include "game/ui/BonusShopPopup.h"

#include "game/GlobalState.h"
#include "game/db/DbManager.h"
#include "game/db/PlayerBoostBase.h"
#include "game/events/UIStoreCloseEvent.h"
#include "game/events/UIStoreRefreshBoostEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/ui/ShopHelper.h"
#include "game/ui/SpriteHelper.h"

namespace Tessel::Pellow::UI {

using Framework::ChannelBus;
using Framework::ChannelHelper;

void BonusShopPopup::Init(IRootState& state) {
    auto* global = dynamic_cast<GlobalState*>(&state);
    if (global == nullptr) return;
    _inUseItems.reserve(static_cast<std::size_t>(global->DbManager().PlayerBoostDb().Length()));
    // The listener captures this popup, so Dispose has to remove it; otherwise the next Init would
    // add a second one and a tap would close twice.
    if (Engine::UI::Button* close = _close.Get()) close->OnClick().AddListener([this] { OnClose(); });
    // Answers to purchases made while the shop was closed: the rows are drawn fresh below.
    ChannelHelper::Flush(ChannelBus<Events::UIStoreRefreshBoostEvent>::Channel);
    SpawnProducts(*global);
}

void BonusShopPopup::Refresh(IRootState& state) {
    const auto* global = dynamic_cast<const GlobalState*>(&state);
    if (global == nullptr) return;
    const auto& channel = ChannelBus<Events::UIStoreRefreshBoostEvent>::Channel;
    // Drains the channel completely, so several purchases made since the last frame show up
    // together. Ids without a row are skipped.
    while (ChannelHelper::CanDrain(channel)) {
        const int id = ChannelHelper::Pull(channel).Value.Id;
        if (id < 0 || id >= static_cast<int>(_inUseItems.size())) continue;
        if (StoreEntry* row = _inUseItems[static_cast<std::size_t>(id)].Get()) SetupRow(*row, *global, id);
    }
}

void BonusShopPopup::Dispose(IRootState&) {
    // SpawnProducts appends from id 0, so the list must be empty again before the next Init for
    // index and id to match.
    _pool.TakeBack(_inUseItems);
    if (Engine::UI::Button* close = _close.Get()) close->OnClick().RemoveAllListeners();
}

void BonusShopPopup::OnClose() {
    ChannelBus<Events::UIStoreCloseEvent>::Channel += Events::UIStoreCloseEvent{};
}

void BonusShopPopup::SpawnProducts(GlobalState& state) {
    const PlayerBoostDb& boosts = state.DbManager().PlayerBoostDb();
    for (int id = 0; id < boosts.Length(); ++id) {
        StoreEntry* row = _pool.Next(state.DbManager().UIDb().StoreEntry().Get());
        // Stops instead of skipping the id, because a gap would put later rows at the wrong index.
        if (row == nullptr) return;
        ShopHelper::Append(row->GetTransform(), _root.Get());
        SetupRow(*row, state, id);
        _inUseItems.push_back(row);
    }
}

void BonusShopPopup::SetupRow(StoreEntry& row, const GlobalState& state, int id) const {
    const PlayerBoostBase* boost = state.DbManager().PlayerBoostDb().Find(id);
    if (boost == nullptr) return;
    // The purchase list may be shorter than the boost table; a boost beyond its end counts as not
    // bought yet.
    const int purchased =
        id < state.BattleState.PurchasedBoosts.Length() ? state.BattleState.PurchasedBoosts[id] : 0;
    row.SetCaption(boost->Caption(), boost->Effect());
    // The price is worked out from the number already bought. The last argument is false once the
    // maximum is reached: with a quantity of 3, it is true at 2 purchases and false at 3.
    row.Setup(id, purchased, boost->Quantity(), SpriteHelper::Load(boost->Icon()),
              boost->CalculatePrice(purchased), ShopHelper::CurrencyIcon(state, boost->Currency()),
              purchased < boost->Quantity());
}

}  // namespace Tessel::Pellow::UI
