/*
 * Keeps one held flag and one pressed flag per key in a single function-local state that every
 * call shares. SetKeyDown writes both, EndFrame drops only the presses, and out-of-range keys are
 * ignored on write and read as not held.
 */
#include "engine/input/Keyboard.h"

#include <array>

#include "engine/base/StaticResets.h"

namespace Engine {
namespace {

constexpr int KeyCount = static_cast<int>(Key::Count);

struct KeyboardState {
    std::array<bool, KeyCount> Down{};
    std::array<bool, KeyCount> Pressed{};
};

KeyboardState& State() {
    static KeyboardState state;
    // The static initialiser registers Clear once, on first use; the comma expression only
    // supplies a value to store.
    static const bool registered = (StaticResets::Register(&Keyboard::Clear), true);
    (void)registered;
    return state;
}

// Out-of-range values (a cast from a host's own code) read as "no key".
int IndexOf(Key key) {
    const int index = static_cast<int>(key);
    return index >= 0 && index < KeyCount ? index : -1;
}

}  // namespace

void Keyboard::SetKeyDown(Key key, bool down) {
    const int index = IndexOf(key);
    if (index < 0) return;
    KeyboardState& state = State();
    // Only a change from up to down counts as a press, so repeated downs of a held key add none.
    if (down && !state.Down[index]) state.Pressed[index] = true;
    state.Down[index] = down;
}

void Keyboard::EndFrame() {
    State().Pressed.fill(false);
}

void Keyboard::Clear() {
    KeyboardState& state = State();
    state.Down.fill(false);
    state.Pressed.fill(false);
}

bool Keyboard::IsDown(Key key) {
    const int index = IndexOf(key);
    return index >= 0 && State().Down[index];
}

bool Keyboard::WasPressedThisFrame(Key key) {
    const int index = IndexOf(key);
    return index >= 0 && State().Pressed[index];
}

}  // namespace Engine
