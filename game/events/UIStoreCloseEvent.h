// The player closed a shop popup.
// Pushed by: the close buttons of GunShopPopup and BonusShopPopup, between frames.
// Taken by: LifeCycleSystem's UI actions, as a flag when no store click is pending.
// Cleared by: LifeCycleSystem, after acting on it.
#pragma once

namespace Tessel::Pellow::Events {

struct UIStoreCloseEvent {};

}  // namespace Tessel::Pellow::Events
