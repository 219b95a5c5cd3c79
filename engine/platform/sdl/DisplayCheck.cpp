/*
 * Judges whether a window is likely by reading a fixed list of environment variables, through the
 * caller's lookup or, when that is empty, std::getenv.
 */
#include "engine/platform/sdl/DisplayCheck.h"

#include <cstdlib>

namespace Engine {
namespace {

constexpr const char* DisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

bool IsSet(const DisplayCheck::Env& env, const char* name) {
    const char* value = env ? env(name) : std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

bool DisplayCheck::Available(const Env& env) {
    for (const char* name : DisplayVariables)
        if (IsSet(env, name)) return true;
    return false;
}

// With only DISPLAY set this gives "DISPLAY set, WAYLAND_DISPLAY unset, SDL_VIDEODRIVER unset".
std::string DisplayCheck::Describe(const Env& env) {
    std::string text;
    for (const char* name : DisplayVariables) {
        if (!text.empty()) text += ", ";
        text += name;
        text += IsSet(env, name) ? " set" : " unset";
    }
    return text;
}

}  // namespace Engine
