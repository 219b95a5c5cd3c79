// The scene view of a sleep point: where its label sits and where the player lies down (all three
// axes count), in the building's local space.
#pragma once

#include "game/view/BuildingPointsView.h"

namespace Tessel::Pellow::View {

class SleepPointView : public BuildingPointsView {};

}  // namespace Tessel::Pellow::View
