// A new level was built: the HUD refreshes its level display.
// Pushed by: LifeCycleSystem's next level.
// Taken by: InGameUI's refresh inside UISystem, one and drop.
// Cleared by: InGameUI, after taking one.
#pragma once

namespace Tessel::Pellow::Events {

struct UIRefreshLevelEvent {};

}  // namespace Tessel::Pellow::Events
