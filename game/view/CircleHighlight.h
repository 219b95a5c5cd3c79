// A round ground marker. Pooled, but nothing in the fly-over uses it yet.
#pragma once

#include "game/view/PointHighlightBase.h"

namespace Tessel::Pellow::View {

class CircleHighlight : public PointHighlightBase {};

}  // namespace Tessel::Pellow::View
