// Asks for the background music with this id to start.
// Pushed by: LifeCycleSystem when a level is spawned (id 0).
// Taken by: AudioSystem, one.
// Cleared by: FrameClearSystem at the end of every frame.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Events {

struct StartBackgroundMusicEvent {
    int32_t Id = 0;  // index into the audio database's music clips
};

}  // namespace Tessel::Pellow::Events
