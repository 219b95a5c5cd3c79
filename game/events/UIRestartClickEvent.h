// The player tapped restart on the level restart popup.
#pragma once

namespace Tessel::Pellow::Events {

struct UIRestartClickEvent {};

}  // namespace Tessel::Pellow::Events
