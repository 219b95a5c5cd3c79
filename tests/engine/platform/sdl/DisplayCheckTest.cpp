/*
 * Checks that any one of the three variables, when set and not empty, counts as a usable display,
 * and that Describe reports each one's state. A lookup function stands in for the real
 * environment, so the machine running the test has no influence.
 */
#include "engine/platform/sdl/DisplayCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

TEST(DisplayCheck, AnyDisplayOrChosenVideoDriverCounts) {
    struct Case {
        std::map<std::string, std::string> Env;
        bool Available;
    };
    const Case cases[] = {
        {{}, false},
        {{{"DISPLAY", ":99"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"SDL_VIDEODRIVER", "offscreen"}}, true},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},  // exported but empty
        {{{"HOME", "/root"}}, false},
    };
    for (const auto& c : cases) {
        // Returns null for an unset name, as getenv does; the returned pointers stay valid because
        // the table outlives the call.
        const Engine::DisplayCheck::Env env = [&](const char* name) -> const char* {
            auto it = c.Env.find(name);
            return it == c.Env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(Engine::DisplayCheck::Available(env), c.Available) << Engine::DisplayCheck::Describe(env);
    }
    const Engine::DisplayCheck::Env onlyX = [](const char* name) -> const char* {
        return std::string(name) == "DISPLAY" ? ":0" : nullptr;
    };
    EXPECT_EQ(Engine::DisplayCheck::Describe(onlyX),
              "DISPLAY set, WAYLAND_DISPLAY unset, SDL_VIDEODRIVER unset");
}
