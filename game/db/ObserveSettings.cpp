#include "game/db/ObserveSettings.h"

namespace Tessel::Pellow {

void ObserveSettings::Init() {
    // The CircleHighlight and RectHighlight pools are keyed by their component types, which the view
    // layer defines; their two Bind calls belong here, next to the templates they bind, once it does.
    // The templates are checked at load, so binding them later needs no further validation.
}

}  // namespace Tessel::Pellow
