// libFuzzer entry for one target, chosen at compile time (PELLOW_FUZZ_TARGET="png").
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/FuzzTargets.h"

// Setup runs here, once, so its asset copying is not repeated for each input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Tessel::Fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Looked up on the first input and kept; an unknown name aborts rather than fuzzing nothing.
    static const Tessel::Fuzz::Target* target = Tessel::Fuzz::FindTarget(PELLOW_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "no fuzz target named %s\n", PELLOW_FUZZ_TARGET);
        std::abort();
    }
    return target->Run(data, size);
}
