// The scene view of a shop building: where its label sits and where the player stands to open the
// shop (x and z count), in the building's local space.
#pragma once

#include "game/view/BuildingPointsView.h"

namespace Tessel::Pellow::View {

class ShopView : public BuildingPointsView {};

}  // namespace Tessel::Pellow::View
