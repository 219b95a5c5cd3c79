/*
 * Plays vibration as rumble on one SDL game controller, which it finds lazily: both the support
 * query and each vibration go through FindController. That method keeps the open controller while
 * it stays attached and otherwise searches the connected devices again. If the game-controller
 * subsystem failed to start, no search is made.
 */
#include "engine/platform/sdl/SdlHaptics.h"

#include <SDL.h>

#include "engine/base/Log.h"

namespace Engine {

SdlHaptics::SdlHaptics() {
    _subsystemReady = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!_subsystemReady) Log::Info("haptics: no game-controller support (", SDL_GetError(), "); no rumble");
}

SdlHaptics::~SdlHaptics() {
    // The controller is closed while the subsystem it came from is still up.
    if (_controller) SDL_GameControllerClose(_controller);
    if (_subsystemReady) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

_SDL_GameController* SdlHaptics::FindController() const {
    if (!_subsystemReady) return nullptr;
    if (_controller && SDL_GameControllerGetAttached(_controller)) return _controller;
    if (_controller) {
        SDL_GameControllerClose(_controller);
        _controller = nullptr;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        if (!controller) continue;
        // Only a controller with rumble is kept; any other is closed again at once, so the search
        // leaves no unused one open.
        if (SDL_GameControllerHasRumble(controller)) {
            _controller = controller;
            break;
        }
        SDL_GameControllerClose(controller);
    }
    return _controller;
}

bool SdlHaptics::IsSupported() const {
    return FindController() != nullptr;
}

void SdlHaptics::PlayVibration(int milliseconds, int amplitude) {
    SDL_GameController* controller = FindController();
    if (!controller) return;
    // 1..255 spread over the motors' 16-bit range (255 * 257 = 65535); both motors, so a pad with
    // only one still feels it.
    const Uint16 strength = static_cast<Uint16>(amplitude * 257);
    SDL_GameControllerRumble(controller, strength, strength, static_cast<Uint32>(milliseconds));
}

void SdlHaptics::OnEnabledChanged(bool enabled) {
    // Switching off must also end a rumble that is still running.
    if (!enabled && _controller) SDL_GameControllerRumble(_controller, 0, 0, 0);
}

}  // namespace Engine
