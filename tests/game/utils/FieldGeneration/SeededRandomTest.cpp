#include "game/utils/FieldGeneration/SeededRandom.h"

#include <gtest/gtest.h>

namespace Tessel::Pellow::Utils::FieldGeneration {
namespace {

// Expected values worked out by hand from the hash and shift formulas, so a change in any
// constant, shift or operation order shows here before it shifts every field.
TEST(SeededRandom, WangHashAndAdvanceMatchHandWorkedValues) {
    // 62: (62 ^ 61) = 3; * 9 = 27; ^ (27 >> 4) = 26; * 0x27D4EB2D = 0x0B9FE292; ^ (>> 15) = 0x0B9FF5AD.
    EXPECT_EQ(SeededRandom::WangHash(62u), 0x0B9FF5ADu);
    EXPECT_EQ(SeededRandom::WangHash(0u), 0xC0A9496Au);
    EXPECT_EQ(SeededRandom::WangHash(1u), 0x27922C9Du);

    // Marsaglia's xorshift32 from 1: 1 ^ (1 << 13) = 0x2001; >> 17 adds nothing; ^ (<< 5) = 0x42021.
    SeededRandom one{1u};
    EXPECT_EQ(one.NextState(), 1u);
    EXPECT_EQ(one.State, 0x42021u);
}

TEST(SeededRandom, SeedZeroStartsFromTheHashOf62AdvancedOnce) {
    SeededRandom random = SeededRandom::FromHash(0u);
    SeededRandom expected{SeededRandom::WangHash(62u)};
    expected.NextState();
    EXPECT_EQ(random.State, expected.State);
    EXPECT_EQ(random.State, 0x506FC838u);

    // First draws: (state >> 9) / 2^23 of the state before each advance.
    EXPECT_EQ(random.NextFloat(), 2635748.0f / 8388608.0f);  // 0x506FC838 >> 9 = 0x2837E4
    EXPECT_EQ(random.State, 0x847B0D0Cu);
    EXPECT_EQ(random.NextFloat(), 0.5175025463104248f);
    EXPECT_EQ(random.State, 0x5E8503C1u);
    EXPECT_EQ(random.NextFloat(), 0.36921703815460205f);
    EXPECT_EQ(random.State, 0x2156CB5Fu);
}

TEST(SeededRandom, LargestSeedWrapsToAZeroStateThatStaysZero) {
    // 4294967295 + 62 wraps to 61, and 61 ^ 61 = 0 with nothing left to shift in.
    SeededRandom random = SeededRandom::FromHash(4294967295u);
    EXPECT_EQ(random.State, 0u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(random.NextFloat(), 0.0f);
    EXPECT_EQ(random.State, 0u);
}

TEST(SeededRandom, FloatUsesTheTop23BitsOfTheStateBeforeAdvancing) {
    struct Case {
        uint32_t State;
        float Expected;
    };
    const Case cases[] = {
        {0x00000000u, 0.0f},
        {0x000001FFu, 0.0f},  // the low 9 bits are dropped
        {0x80000000u, 0.5f},
        {0x40000000u, 0.25f},
        {0xFFFFFFFFu, 1.0f - 1.0f / 8388608.0f},  // never reaches 1
    };
    for (const Case& c : cases) {
        SeededRandom random{c.State};
        SeededRandom advanced{c.State};
        advanced.NextState();
        EXPECT_EQ(random.NextFloat(), c.Expected) << std::hex << c.State;
        EXPECT_EQ(random.State, advanced.State) << std::hex << c.State;
    }
}

}  // namespace
}  // namespace Tessel::Pellow::Utils::FieldGeneration
