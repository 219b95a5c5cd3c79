// Whether a window can be expected here: an X11 or Wayland display, or a video driver picked by
// hand with SDL_VIDEODRIVER (offscreen, kmsdrm, ...). Lets the app fall back to the headless host
// on a bare server instead of failing to open a window.
//
// Usage: if (!DisplayCheck::Available()) { run headless }
// Empty variables count as unset. This only reads the environment; opening the window can still fail.
#pragma once

#include <functional>
#include <string>

namespace Engine {

class DisplayCheck {
public:
    // Looks up an environment variable; nullptr when unset. Empty = the process environment.
    using Env = std::function<const char*(const char* name)>;

    static bool Available(const Env& env = {});
    // One line naming the variables looked at, for the message that says why the host went headless.
    static std::string Describe(const Env& env = {});
};

}  // namespace Engine
