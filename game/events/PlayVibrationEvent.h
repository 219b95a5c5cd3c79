// Asks for one haptic vibration; honoured only while a level is being played.
#pragma once

#include "game/systems/audio/VibrationType.h"

namespace Tessel::Pellow::Events {

struct PlayVibrationEvent {
    // Qualified: a member named like its unqualified type would change that name's meaning in the class.
    Systems::VibrationType VibrationType{};
};

}  // namespace Tessel::Pellow::Events
