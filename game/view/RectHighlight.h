// A rectangular ground marker: the fly-over lays one around every exchanger.
#pragma once

#include "game/view/PointHighlightBase.h"

namespace Tessel::Pellow::View {

class RectHighlight : public PointHighlightBase {};

}  // namespace Tessel::Pellow::View
