// Asks for the background music to stop.
#pragma once

namespace Tessel::Pellow::Events {

struct StopBackgroundMusicEvent {};

}  // namespace Tessel::Pellow::Events
