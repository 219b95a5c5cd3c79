#include "game/utils/FieldGeneration/SeededRandom.h"

#include <cstdint>
#include <cstring>

namespace Tessel::Pellow::Utils::FieldGeneration {

uint32_t SeededRandom::WangHash(uint32_t n) {
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27D4EB2Du;
    n ^= n >> 15;
    return n;
}

SeededRandom SeededRandom::FromHash(uint32_t hash) {
    SeededRandom random{WangHash(hash + 62u)};
    random.NextState();
    return random;
}

uint32_t SeededRandom::NextState() {
    const uint32_t previous = State;
    State ^= State << 13;
    State ^= State >> 17;
    State ^= State << 5;
    return previous;
}

float SeededRandom::NextFloat() {
    // Exponent of 1.0 with the state's top 23 bits as mantissa gives [1, 2); the subtraction is
    // exact, so the result does not depend on the platform's float arithmetic.
    // memcpy rather than std::bit_cast: not every standard library we build with has it yet.
    const uint32_t bits = 0x3F800000u | (NextState() >> 9);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value - 1.0f;
}

}  // namespace Tessel::Pellow::Utils::FieldGeneration
