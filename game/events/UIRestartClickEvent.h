// The player tapped restart on the level restart popup.
// Pushed by: LevelRestartPopup's restart button, between frames.
// Taken by: nobody.
// Cleared by: nobody.
#pragma once

namespace Tessel::Pellow::Events {

struct UIRestartClickEvent {};

}  // namespace Tessel::Pellow::Events
