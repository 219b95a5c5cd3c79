// SafeArea: keeps its rectangle inside the screen's safe area (away from notches and rounded
// corners) by setting its anchors from the canvas's safe-area insets at every layout. Put it on a
// full-screen child of the canvas and the popups under it.
#pragma once

#include "engine/scene/Component.h"

namespace Engine::UI {

class Canvas;

class SafeArea : public Component {
public:
    static void RegisterComponent();
    // Called by the canvas layout pass before the rectangle itself is placed.
    void Apply(const Canvas& canvas);
};

}  // namespace Engine::UI
