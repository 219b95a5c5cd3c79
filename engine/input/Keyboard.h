// Keyboard: which keys are held and which went down since the last frame, for the few game
// behaviours that read a key directly (the gun's space-bar toggle). Movement never reads it: the
// hosts turn direction keys into the joystick's virtual pointer.
//
// What it does: keeps a held flag and a "pressed this frame" flag per key. What it does not: text
// input, key repeat, layouts (hosts map physical keys to Key values).
// Usage:
//   host, while polling:          Engine::Keyboard::SetKeyDown(Engine::Key::Space, true);
//   host, after the frame step:   Engine::Keyboard::EndFrame();
//   game, during the frame:       if (Engine::Keyboard::WasPressedThisFrame(Engine::Key::Space)) ...
// A press and release both gathered before one frame still count as pressed in that frame, so a
// quick tap is never lost. Main thread only; emptied between tests.
#pragma once

#include <cstdint>

namespace Engine {

enum class Key : uint8_t { Space, Escape, Return, F3, Count };

class Keyboard {
public:
    static void SetKeyDown(Key key, bool down);
    // Ends the frame the current presses belong to; held keys stay held.
    static void EndFrame();
    // Releases every key and forgets the presses (focus loss, tests).
    static void Clear();

    static bool IsDown(Key key);
    static bool WasPressedThisFrame(Key key);
};

}  // namespace Engine
