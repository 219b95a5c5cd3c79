// Test entry point shared by every test program: empties all process-wide channels and pools
// before each test so cases cannot leak events or pooled objects into each other.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cstdlib>

#include <cstdlib>

#include "engine/base/StaticResets.h"
#include "engine/base/Time.h"

namespace {
class ResetStatics : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        Engine::StaticResets::ResetAll();
        Engine::Time::Reset();
    }
    // What the last test left in process-wide statics is released while the registries it refers
    // to still exist, not in the unordered destruction at exit.
    void OnTestProgramEnd(const ::testing::UnitTest&) override { Engine::StaticResets::ResetAll(); }
};
}  // namespace

// Mesa unloads its software rasteriser when the last GL context goes away, and LeakSanitizer then
// sees the driver's still-referenced allocations as leaks from an unknown module. Keeping the driver
// loaded for the whole run leaves those allocations reachable, as they really are.
void PinGlDriver() {
#if defined(__SANITIZE_ADDRESS__)
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
        dlopen(path, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
}

int main(int argc, char** argv) {
    // Tests that play sound need an output that works without a sound card. OpenAL Soft reads its
    // driver list once per process, at the first audio call of whichever test comes first, so it is
    // chosen here rather than in each test; a driver named in the environment is kept.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    PinGlDriver();
    // Set here rather than by CTest, whose list of variables gtest_discover_tests cuts after the
    // first: without this the tests recorded analytics into the real home folder.
    setenv("PELLOW_ANALYTICS_CONSENT", "0", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetStatics);
    return RUN_ALL_TESTS();
}
