// The player tapped the start screen's tutorial.
#pragma once

namespace Tessel::Pellow::Events {

struct TutorialClickedEvent {};

}  // namespace Tessel::Pellow::Events
