/*
 * Runs tables of inputs through the length-capping factors and the two look-ups that turn a time
 * into a segment, a fraction and a segment length. Each row is traced with its inputs, so a
 * failure names the case. The look-ups share the same key times but differ at keys and past the
 * end, so their expected values are not interchangeable.
 */
#include "core/MathHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Corvane::Core::MathHelper;
using Corvane::Core::Math::SeriesStepValue;

TEST(MathHelper, NormalizationFactorCapsLengthOnly) {
    constexpr float Inf = std::numeric_limits<float>::infinity();
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float X, Y, MaxLength, Expected;
    };
    // The results follow max / length held to 0..1. (3, 4) has length 5, so a cap of 2.5 gives
    // 0.5, a cap of 10 gives 2 held to 1, and a cap of -1 gives -0.2 held to 0.
    const Case cases[] = {
        {3.f, 4.f, 10.f, 1.f},                         // already shorter
        {3.f, 4.f, 2.5f, 0.5f}, {0.f, 0.f, 1.f, 1.f},  // zero vector: no division by zero
        {3.f, 4.f, -1.f, 0.f},  {3.f, 4.f, 5.f, 1.f},  // exactly at the cap
        {0.f, 0.f, Inf, 1.f},   {3.f, 4.f, NaN, 1.f},  // NaN goes to the upper bound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.X << ", " << c.Y << ") max " << c.MaxLength);
        const float v[2] = {c.X, c.Y};
        EXPECT_FLOAT_EQ(MathHelper::NormalizationFactor2(v, c.MaxLength), c.Expected);
        EXPECT_FLOAT_EQ(MathHelper::NormalizationFactor({c.X, c.Y}, c.MaxLength), c.Expected);
    }
    const float v3[3] = {2.f, 3.f, 6.f};       // length 7
    const float v4[4] = {1.f, 1.f, 1.f, 1.f};  // length 2
    EXPECT_FLOAT_EQ(MathHelper::NormalizationFactor3(v3, 3.5f), 0.5f);
    EXPECT_FLOAT_EQ(MathHelper::NormalizationFactor4(v4, 1.f), 0.5f);
}

TEST(MathHelper, FetchTimeIdFindsTheSegment) {
    const float times[] = {0.f, 1.f, 3.f};
    struct Case {
        float Time;
        SeriesStepValue Expected;
    };
    // Time 2 lies between keys 1 and 3, so Id is 1, Next is 2, Factor is (2 - 1) / (3 - 1) = 0.5
    // and Length is 2. Outside the keys Id and Next coincide and Length is 0.
    const Case cases[] = {
        {2.f, {1, 2, 0.5f, 2.f}}, {1.f, {1, 2, 0.f, 2.f}},  // at a key: start of that key's segment
        {0.f, {0, 1, 0.f, 1.f}},  {0.25f, {0, 1, 0.25f, 1.f}}, {3.f, {2, 2, 1.f, 0.f}},  // at the last key
        {5.f, {2, 2, 1.f, 0.f}},                                                         // past the end
        {-1.f, {0, 0, 0.f, 0.f}},  // before the first key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "time " << c.Time);
        SeriesStepValue step;
        MathHelper::FetchTimeId(times, 3, c.Time, step);
        EXPECT_EQ(step.Id, c.Expected.Id);
        EXPECT_EQ(step.Next, c.Expected.Next);
        EXPECT_FLOAT_EQ(step.Factor, c.Expected.Factor);
        EXPECT_FLOAT_EQ(step.Length, c.Expected.Length);
    }
    SeriesStepValue single;
    const float one[] = {2.f};
    MathHelper::FetchTimeId(one, 1, 2.f, single);
    EXPECT_EQ(single, SeriesStepValue(0, 1.f, 0.f));
}

TEST(MathHelper, FetchNextTimeIdScansForward) {
    const float times[] = {0.f, 1.f, 3.f};
    struct Case {
        int Start;
        float Time;
        SeriesStepValue Expected;
    };
    // From start 1, time 0.5 would give (0.5 - 1) / 2 = -0.25, which is held to 0. Past the end
    // Length is 1 here, where FetchTimeId gives 0.
    const Case cases[] = {
        {0, 1.f, {0, 1, 1.f, 1.f}},                                // at a key: stays in the earlier segment
        {0, 5.f, {2, 2, 1.f, 1.f}},                                // past the end
        {0, 2.f, {1, 2, 0.5f, 2.f}}, {1, 0.5f, {1, 2, 0.f, 2.f}},  // never scans back
        {2, 0.f, {2, 2, 1.f, 1.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.Start << " time " << c.Time);
        SeriesStepValue step;
        MathHelper::FetchNextTimeId(times, 3, c.Time, c.Start, step);
        EXPECT_EQ(step.Id, c.Expected.Id);
        EXPECT_EQ(step.Next, c.Expected.Next);
        EXPECT_FLOAT_EQ(step.Factor, c.Expected.Factor);
        EXPECT_FLOAT_EQ(step.Length, c.Expected.Length);
    }
}
