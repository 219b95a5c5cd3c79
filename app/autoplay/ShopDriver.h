// The autoplay bot on a shop screen: it taps the row of something it means to buy (the spending rules
// of BotEconomy), waits for the screen to answer, learns from the purchase counts whether the tap
// bought it, and taps the close button once nothing more is wanted. One tap per few frames, as a
// finger would.
//
// Usage: while the game is paused on a shop, each frame before the host runs it:
//   driver.Step(state, bonusScreen, gunScreen, stats);   (the screen that is not shown is null)
// and when play resumes: if (driver.OpenShop() >= 0) { ...; driver.Leave(); }
#pragma once

#include <vector>

#include "app/autoplay/AutoplayStats.h"

namespace Tessel::Pellow {
class GlobalState;
}

namespace Tessel::Pellow::UI {
class BonusShopPopup;
class GunShopPopup;
}  // namespace Tessel::Pellow::UI

namespace Tessel::Pellow::App {

class ShopDriver {
public:
    explicit ShopDriver(int pointerId) : _pointerId(pointerId) {}

    void Step(GlobalState& state, UI::BonusShopPopup* bonus, UI::GunShopPopup* guns, AutoplayStats& stats);
    // The shop whose screen is (or was last) open, -1 once left.
    int OpenShop() const { return _openShop; }
    void Leave() { _openShop = -1; }

private:
    int _pointerId = 0;
    int _openShop = -1;
    int _tapWaitFrames = 0;
    int _pendingRow = -1;  // boost or gun id of the last row tapped
    int _pendingCount = 0;
    bool _pendingGun = false;
    std::vector<int> _refusedRows;  // boost ids, and 1000 + gun id
    int _closeTaps = 0;
};

}  // namespace Tessel::Pellow::App
