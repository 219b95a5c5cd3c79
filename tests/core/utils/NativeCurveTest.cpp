/*
 * Checks the packed form of an animation curve: its memory layout, its evaluation between and
 * beyond the keys, and its behaviour when empty. NativeCurveHelper copies the keys of an
 * AnimationCurve into one block from the given allocator, and Dispose gives that block back. The
 * layout test also compares live allocation counts, so a curve left undisposed would show up
 * there.
 */
#include "core/utils/NativeCurve.h"

#include <gtest/gtest.h>

#include "core/AnimationCurve.h"
#include "core/utils/NativeCurveHelper.h"
#include "engine/jobs/Memory.h"

using Corvane::Core::AnimationCurve;
using Corvane::Core::Keyframe;
using Corvane::Core::Utils::NativeCurve;
using Corvane::Core::Utils::NativeCurveHelper;
using Engine::Allocator;

namespace {
// Owns a packed curve for one test.
struct PackedCurve {
    explicit PackedCurve(const AnimationCurve& curve)
        : Curve(NativeCurveHelper::ToNative(curve, Allocator::Persistent)) {}
    // Disposing here releases the block even when an assertion leaves the test early.
    ~PackedCurve() { Curve.Dispose(); }
    NativeCurve Curve;
};
}  // namespace

TEST(NativeCurve, PacksTriplesThenTimesInOneBlock) {
    // The counts are compared with these starting values, as other persistent allocations may
    // already be alive.
    const int before = Engine::Memory::LiveAllocations(Allocator::Persistent);
    const size_t bytesBefore = Engine::Memory::LiveBytes(Allocator::Persistent);
    {
        // A key reads (time, value, in tangent, out tangent), so {0, 1, 2, 3} is packed as the
        // triple (2, 1, 3) with its time 0 stored after all triples. The inner scope ends the
        // curve's life before the last count.
        const PackedCurve packed({{{0.f, 1.f, 2.f, 3.f}, {4.f, 5.f, 6.f, 7.f}}});
        const NativeCurve& curve = packed.Curve;
        EXPECT_EQ(curve.Length, 2);
        EXPECT_EQ(Engine::Memory::LiveAllocations(Allocator::Persistent), before + 1);
        // Two keys of four floats need at least 32 bytes; the check allows a larger block.
        EXPECT_GE(Engine::Memory::LiveBytes(Allocator::Persistent) - bytesBefore, 2u * 16u);
        const float* values = curve.Values();
        const float expected[] = {2.f, 1.f, 3.f, 6.f, 5.f, 7.f, 0.f, 4.f};  // (in, value, out) x 2, times
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(values[i], expected[i]) << i;
        // The times begin after 2 keys * 3 floats = 6 values.
        EXPECT_EQ(curve.Times(), values + 6);
    }
    EXPECT_EQ(Engine::Memory::LiveAllocations(Allocator::Persistent), before);
}

TEST(NativeCurve, EvaluatesHermiteSegmentsAndHoldsTheEnds) {
    const PackedCurve flat({{{0.f, 0.f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}}});
    EXPECT_FLOAT_EQ(flat.Curve.Evaluate(0.5f), 0.5f);
    // With zero tangents the segment is 3t^2 - 2t^3, so t = 0.25 gives 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(flat.Curve.Evaluate(0.25f), 0.15625f);  // eased, not linear
    for (float past : {1.f, 1.5f, 100.f})
        EXPECT_FLOAT_EQ(flat.Curve.Evaluate(past), 1.f) << past;
    EXPECT_FLOAT_EQ(flat.Curve.Evaluate(-1.f), 0.f);

    // Slope-1 tangents over a segment two seconds long trace the straight line y = x only when the
    // tangents are scaled by the segment length; the outer tangents must not matter.
    const PackedCurve line({{{0.f, 0.f, 99.f, 1.f}, {2.f, 2.f, 1.f, -99.f}, {3.f, 5.f, 0.f, 0.f}}});
    // Half a second is a quarter of the segment. The values contribute 0.3125 and the tangents
    // 0.09375, which must be doubled for the two-second length to reach 0.5.
    EXPECT_NEAR(line.Curve.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(line.Curve.Evaluate(1.5f), 1.5f, 1e-6f);
    // Exactly on the middle key the result is its value, untouched by the -99 that leaves it into
    // the next segment.
    EXPECT_FLOAT_EQ(line.Curve.Evaluate(2.f), 2.f);
    EXPECT_FLOAT_EQ(line.Curve.Evaluate(4.f), 5.f);
}

TEST(NativeCurve, EmptyCurveEvaluatesToZeroAndDisposesSafely) {
    // A default-constructed curve has no block, yet both Evaluate and Dispose must accept it.
    NativeCurve none;
    EXPECT_EQ(none.Evaluate(0.5f), 0.f);
    none.Dispose();

    NativeCurve empty = NativeCurveHelper::ToNative(AnimationCurve{}, Allocator::Persistent);
    EXPECT_EQ(empty.Evaluate(0.5f), 0.f);
    empty.Dispose();
    EXPECT_FALSE(empty.IsCreated());
    // Disposing twice must do nothing the second time, since IsCreated is already false.
    empty.Dispose();
}
