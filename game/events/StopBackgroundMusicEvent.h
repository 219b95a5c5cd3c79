// Asks for the background music to stop.
// Pushed by: nobody (a hook).
// Taken by: AudioSystem, as a test.
// Cleared by: FrameClearSystem at the end of every frame.
#pragma once

namespace Tessel::Pellow::Events {

struct StopBackgroundMusicEvent {};

}  // namespace Tessel::Pellow::Events
