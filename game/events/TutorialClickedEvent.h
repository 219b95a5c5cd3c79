// The player tapped the start screen's tutorial.
// Pushed by: StartPopup's tap handler, between frames.
// Taken by: nobody.
// Cleared by: nobody.
#pragma once

namespace Tessel::Pellow::Events {

struct TutorialClickedEvent {};

}  // namespace Tessel::Pellow::Events
