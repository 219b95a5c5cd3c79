// Asks for one haptic vibration; honoured only while a level is being played.
// Pushed by: KeyCollectSystem (pick-up), KeyApplySystem (delivery, teleport).
// Taken by: VibrationSystem, one, while a level is played or over.
// Cleared by: FrameClearSystem at the end of every frame.
#pragma once

#include "game/systems/audio/VibrationType.h"

namespace Tessel::Pellow::Events {

struct PlayVibrationEvent {
    // Qualified: a member named like its unqualified type would change that name's meaning in the class.
    Systems::VibrationType VibrationType{};
};

}  // namespace Tessel::Pellow::Events
