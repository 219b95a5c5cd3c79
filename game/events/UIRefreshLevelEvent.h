// A new level was built: the HUD refreshes its level display.
#pragma once

namespace Tessel::Pellow::Events {

struct UIRefreshLevelEvent {};

}  // namespace Tessel::Pellow::Events
