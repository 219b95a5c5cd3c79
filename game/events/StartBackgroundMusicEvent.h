// Asks for the background music with this id to start.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Events {

struct StartBackgroundMusicEvent {
    int32_t Id = 0;  // index into the audio database's music clips
};

}  // namespace Tessel::Pellow::Events
