/*
 * Works through a shop visit as a small state machine, advanced once per call. A call either
 * waits, or settles the previous tap and then looks for the next one, and it returns as soon as a
 * tap is sent. Settling comes first because a new tap overwrites the pending row and its count.
 * Rows that failed go on a list that lasts for the visit, which is what finally lets the search
 * run through all rows and reach the close button.
 */
#include "app/autoplay/ShopDriver.h"

#include <algorithm>

#include "app/autoplay/BotEconomy.h"
#include "app/autoplay/TouchDriver.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "game/GlobalState.h"
#include "game/db/DbManager.h"
#include "game/db/GunDb.h"
#include "game/db/PlayerBoostDb.h"
#include "game/ui/BonusShopPopup.h"
#include "game/ui/GunShopPopup.h"

namespace Tessel::Pellow::App {

void ShopDriver::Step(GlobalState& state, UI::BonusShopPopup* bonus, UI::GunShopPopup* guns,
                      AutoplayStats& stats) {
    const Systems::BattleState& battle = state.BattleState;
    // A negative shop marks the first call of a visit. Falling back to 0 when no shop is active
    // still marks the visit as open, so it is counted once. Clearing the refused rows gives them
    // another chance, as the wallet may have changed since the last visit.
    if (_openShop < 0) {
        _openShop = battle.ActiveShop.HasValue ? battle.ActiveShop.Value : 0;
        ++stats.ShopVisits;
        _refusedRows.clear();
        _pendingRow = -1;
        _closeTaps = 0;
        _tapWaitFrames = 2;  // let the screen lay its rows out first
    }
    // A wait of 3 makes the next three calls return at once, so a tap is judged on the fourth call
    // after it.
    if (_tapWaitFrames > 0) {
        --_tapWaitFrames;
        return;
    }
    if (_pendingRow >= 0) {
        // The purchase count is the only evidence used: any change from the value noted at the tap
        // counts as bought, an equal value as refused.
        const int now = _pendingGun ? battle.PurchasedGuns[_pendingRow] : battle.PurchasedBoosts[_pendingRow];
        if (now != _pendingCount) {
            ++stats.PurchaseTaps;
        } else {
            ++stats.RefusedTaps;
            // Boosts and guns share one list, and the offset keeps their ids apart: boost 5 is
            // stored as 5, gun 5 as 1005. This needs boost ids below 1000.
            _refusedRows.push_back(_pendingGun ? 1000 + _pendingRow : _pendingRow);
        }
        _pendingRow = -1;
    }
    const auto refused = [&](int key) {
        return std::find(_refusedRows.begin(), _refusedRows.end(), key) != _refusedRows.end();
    };
    const auto tap = [&](Engine::UI::Button& button) {
        if (!TouchDriver::TapButton(button, _pointerId)) return false;
        ++stats.Taps;
        return true;
    };

    UI::PopupBase* screen = nullptr;
    std::vector<Engine::UI::Button*> rowButtons;
    if (bonus != nullptr) {
        screen = bonus;
        const auto& boosts = state.DbManager().PlayerBoostDb();
        for (const auto& ref : bonus->InUseItems()) {
            UI::StoreEntry* row = ref.Get();
            if (row == nullptr || row->Button() == nullptr) continue;
            // Noted before the row is judged, so that unwanted rows are in the list too. Otherwise
            // the search for the close button below could tap one of them.
            rowButtons.push_back(row->Button());
            const PlayerBoostBase* boost = boosts.Find(row->Id());
            if (boost == nullptr || !row->Available() || !BotEconomy::WantBoost(state, *boost) ||
                refused(row->Id()))
                continue;
            if (!tap(*row->Button())) {
                // No point of the button could be hit, for instance because something covers it.
                // Listing the row as refused stops it from being tried in every later call of this
                // visit.
                _refusedRows.push_back(row->Id());
                continue;
            }
            _pendingRow = row->Id();
            _pendingGun = false;
            // Read while the tap is still waiting in the pointer queue, so it is the count from
            // before the purchase.
            _pendingCount = battle.PurchasedBoosts[row->Id()];
            _tapWaitFrames = 3;
            return;
        }
    } else if (guns != nullptr) {
        screen = guns;
        const auto& gunDb = state.DbManager().GunDb();
        for (const auto& ref : guns->InUseItems()) {
            UI::GunShopEntry* row = ref.Get();
            if (row == nullptr || row->Button() == nullptr) continue;
            rowButtons.push_back(row->Button());
            const int id = row->Id();
            const GunDescription* gun = gunDb.Find(id);
            // Guns are checked against ownership and availability only; the gold reserve plays no
            // part, because it exists to pay for them.
            if (gun == nullptr || !row->Available() || battle.PurchasedGuns[id] != 0 ||
                !GunDescription::Available(state, *gun) || refused(1000 + id))
                continue;
            if (!tap(*row->Button())) {
                _refusedRows.push_back(1000 + id);
                continue;
            }
            _pendingRow = id;
            _pendingGun = true;
            _pendingCount = battle.PurchasedGuns[id];
            _tapWaitFrames = 3;
            return;
        }
    }
    if (screen == nullptr) return;  // paused without a shop screen: nothing a finger can do

    // Nothing (more) to buy: the close button is the screen's one button that is not a row's.
    for (Engine::UI::Button* button : screen->GetGameObject().GetComponentsInChildren<Engine::UI::Button>()) {
        if (std::find(rowButtons.begin(), rowButtons.end(), button) != rowButtons.end()) continue;
        if (tap(*button)) {
            ++_closeTaps;
            // Closing gets a longer wait than a purchase. If the screen is still up after it, the
            // rows are looked at again before another close tap.
            _tapWaitFrames = 10;
            return;
        }
    }
}

}  // namespace Tessel::Pellow::App
