#include "engine/platform/sdl/SdlHaptics.h"

#include <gtest/gtest.h>

#include <SDL.h>

// Test machines have no game controller: the backend must say so and shrug off every call.
TEST(SdlHaptics, WithoutAControllerItIsUnsupportedAndHarmless) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        const int pads = SDL_NumJoysticks();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (pads > 0) GTEST_SKIP() << "a joystick is connected";
    }
    Engine::SdlHaptics haptics;
    EXPECT_FALSE(haptics.IsSupported());
    haptics.SetEnabled(true);
    haptics.Vibrate(300, 220);
    haptics.DefaultVibration();
    haptics.SetEnabled(false);
    EXPECT_FALSE(haptics.IsSupported());
}
