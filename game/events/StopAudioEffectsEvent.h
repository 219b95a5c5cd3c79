// Asks for every playing sound effect to stop.
#pragma once

namespace Tessel::Pellow::Events {

struct StopAudioEffectsEvent {};

}  // namespace Tessel::Pellow::Events
