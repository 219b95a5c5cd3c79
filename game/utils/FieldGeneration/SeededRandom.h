// The seeded generator behind everything that must come out the same from the same seed (the
// field layout, the gems of a heap): Marsaglia's xorshift32 (13, 17, 5), seeded through Thomas
// Wang's integer hash. Integer-only apart from the float draw, so it is bit-exact everywhere.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Utils::FieldGeneration {

struct SeededRandom {
    // Never 0 in normal use; a zero state stays zero and every draw is then 0.
    uint32_t State = 0;

    // Thomas Wang's 32-bit integer hash, all steps wrapping.
    static uint32_t WangHash(uint32_t n);
    // The state is WangHash(hash + 62), advanced once; the offset keeps small seeds (0 in
    // particular) away from a zero state.
    static SeededRandom FromHash(uint32_t hash);

    // Advances the state and returns the state it had before.
    uint32_t NextState();
    // A float in [0, 1) with 23 random bits taken from the current state, then advances.
    float NextFloat();
};

}  // namespace Tessel::Pellow::Utils::FieldGeneration
