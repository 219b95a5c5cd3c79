/*
 * Builds the gun rows on each show and keeps them in step with the battle state while the popup is
 * open. Init spawns the rows, Refresh redraws those named by queued requests or all of them when
 * the active gun changes, and Dispose hands them back to the pool. Every redraw goes through
 * SetupRow, which reads price, ownership and equipped state afresh, so a request needs to carry
 * only a gun id.
 */
#include "game/ui/GunShopPopup.h"

#include "game/GlobalState.h"
#include "game/db/DbManager.h"
#include "game/events/UIStoreCloseEvent.h"
#include "game/events/UIStoreRefreshGunsEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/ui/ShopHelper.h"
#include "game/ui/SpriteHelper.h"

namespace Tessel::Pellow::UI {

using Framework::ChannelBus;
using Framework::ChannelHelper;

void GunShopPopup::Init(IRootState& state) {
    auto* global = dynamic_cast<GlobalState*>(&state);
    if (global == nullptr) return;
    _inUseItems.reserve(static_cast<std::size_t>(global->DbManager().GunDb().Length()));
    if (Engine::UI::Button* close = _close.Get()) close->OnClick().AddListener([this] { OnClose(); });
    // Requests left from before this show are dropped, because SpawnProducts draws every row from
    // the current state anyway.
    ChannelHelper::Flush(ChannelBus<Events::UIStoreRefreshGunsEvent>::Channel);
    SpawnProducts(*global);
}

void GunShopPopup::Refresh(IRootState& state) {
    const auto* global = dynamic_cast<const GlobalState*>(&state);
    if (global == nullptr) return;
    const auto& channel = ChannelBus<Events::UIStoreRefreshGunsEvent>::Channel;
    while (ChannelHelper::CanDrain(channel)) {
        const int id = ChannelHelper::Pull(channel).Value.Id;
        // Gun 0 is never offered, so it has no row.
        const int index = id - 1;
        // Requests can name any id, so the index is checked before use: id 0 gives -1 and is
        // skipped.
        if (index < 0 || index >= static_cast<int>(_inUseItems.size())) continue;
        if (GunShopEntry* row = _inUseItems[static_cast<std::size_t>(index)].Get())
            SetupRow(*row, *global, id);
    }
    // Equipping an owned gun pays nothing and asks for no row's refresh, and a purchase refreshes only
    // the gun bought: the mark leaves the gun that was in hand here.
    if (global->BattleState.ActiveGun != _shownActiveGun) {
        for (std::size_t index = 0; index < _inUseItems.size(); ++index)
            if (GunShopEntry* row = _inUseItems[index].Get())
                SetupRow(*row, *global, static_cast<int>(index) + 1);
        _shownActiveGun = global->BattleState.ActiveGun;
    }
}

void GunShopPopup::Dispose(IRootState&) {
    _pool.TakeBack(_inUseItems);
    if (Engine::UI::Button* close = _close.Get()) close->OnClick().RemoveAllListeners();
}

void GunShopPopup::OnClose() {
    ChannelBus<Events::UIStoreCloseEvent>::Channel += Events::UIStoreCloseEvent{};
}

void GunShopPopup::SpawnProducts(GlobalState& state) {
    const GunDb& guns = state.DbManager().GunDb();
    // With a Length of 4 this makes rows for guns 1, 2 and 3.
    for (int id = 1; id < guns.Length(); ++id) {
        GunShopEntry* row = _pool.Next(state.DbManager().UIDb().GunShopEntry().Get());
        // Stops instead of skipping: a gap would shift the later rows away from index id - 1,
        // which Refresh relies on.
        if (row == nullptr) return;
        ShopHelper::Append(row->GetTransform(), _root.Get());
        SetupRow(*row, state, id);
        _inUseItems.push_back(row);
    }
    _shownActiveGun = state.BattleState.ActiveGun;
}

void GunShopPopup::SetupRow(GunShopEntry& row, const GlobalState& state, int id) const {
    const GunDescription* gun = state.DbManager().GunDb().Find(id);
    if (gun == nullptr) return;
    // An id past the end of the purchased list counts as not owned.
    const bool owned =
        id < state.BattleState.PurchasedGuns.Length() && state.BattleState.PurchasedGuns[id] != 0;
    row.SetCaption(gun->Caption());
    row.Setup(id, SpriteHelper::Load(gun->Icon()), gun->Price().Amount,
              ShopHelper::CurrencyIcon(state, gun->Price().Currency), !owned,
              state.BattleState.ActiveGun == id);
}

}  // namespace Tessel::Pellow::UI
