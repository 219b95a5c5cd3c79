// Asks for every playing sound effect to stop.
// Pushed by: nobody (a hook).
// Taken by: AudioSystem, as a test.
// Cleared by: FrameClearSystem at the end of every frame.
#pragma once

namespace Tessel::Pellow::Events {

struct StopAudioEffectsEvent {};

}  // namespace Tessel::Pellow::Events
