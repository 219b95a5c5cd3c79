/*
 * Checks the spline from its index arithmetic up to positions, bounding spheres and poses. Points
 * are packed as x, y, z floats, and a factor's whole part picks the segment while its fraction
 * runs along it. Loops wrap the neighbouring indices and lines clamp them; several tests run both
 * on the same points to keep the two apart.
 */
#include "core/math/CatmullRomSplineMath.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

using Tessel::Pellow::Utils::CatmullRomSplineMath;

namespace {
glm::vec3 V(const float* p) {
    return {p[0], p[1], p[2]};
}

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Four points in no common line or plane, so any mix-up of neighbours shows.
constexpr std::array<float, 12> Square = {0.f, 0.f, 0.f, 4.f,  1.f, 0.f,  //
                                          4.f, 2.f, 5.f, -1.f, 3.f, 4.f};
}  // namespace

TEST(CatmullRomSplineMath, ClampAndWrapIndices) {
    EXPECT_EQ(CatmullRomSplineMath::ClampListPos(-1, 5), 4);
    EXPECT_EQ(CatmullRomSplineMath::ClampListPos(5, 5), 0);
    EXPECT_EQ(CatmullRomSplineMath::ClampListPos(3, 5), 3);
    EXPECT_EQ(CatmullRomSplineMath::ClampListPos(-7, 5), 3);  // still inside the spline
    EXPECT_EQ(CatmullRomSplineMath::ClampListPos(11, 5), 1);
    EXPECT_FLOAT_EQ(CatmullRomSplineMath::ClampListPos(-0.5f, 4), 3.5f);
    EXPECT_FLOAT_EQ(CatmullRomSplineMath::ClampListPos(4.25f, 4.f), 0.25f);

    // These are the four neighbours of one segment. With 4 points the loop turns -1 into 3, 4 into
    // 0 and 5 into 1; the line below, with 2 points, holds -1 at 0 and 2 at 1.
    int wrap[4] = {-1, 0, 4, 5};
    CatmullRomSplineMath::ClampListPos(wrap, 4);
    EXPECT_EQ((std::array{wrap[0], wrap[1], wrap[2], wrap[3]}), (std::array{3, 0, 0, 1}));
    int line[4] = {-1, 0, 1, 2};
    CatmullRomSplineMath::ClampLinePos(line, 2);
    EXPECT_EQ((std::array{line[0], line[1], line[2], line[3]}), (std::array{0, 0, 1, 1}));
}

TEST(CatmullRomSplineMath, LoopDistances) {
    // The result is the shorter signed way from the first value to the second. From 0.9 to 0.1 the
    // plain difference is -0.8, and crossing the seam makes it 0.2.
    EXPECT_NEAR(CatmullRomSplineMath::NormalizedDiff(0.9f, 0.1f), 0.2f, 1e-6f);
    EXPECT_NEAR(CatmullRomSplineMath::NormalizedDiff(0.1f, 0.9f), -0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(CatmullRomSplineMath::Diff(1.f, 9.f, 10.f), -2.f);
    EXPECT_FLOAT_EQ(CatmullRomSplineMath::Diff(9.f, 1.f, 10.f), 2.f);
    EXPECT_FLOAT_EQ(CatmullRomSplineMath::Diff(2.f, 4.f, 10.f), 2.f);
}

TEST(CatmullRomSplineMath, SegmentThroughEvenlySpacedPointsIsLinear) {
    const float p0[3] = {0.f, 0.f, 0.f}, p1[3] = {1.f, 2.f, -1.f}, p2[3] = {2.f, 4.f, -2.f},
                p3[3] = {3.f, 6.f, -3.f};
    float result[3];
    // The curve runs from p1 to p2, with p0 and p3 only shaping it. Even spacing cancels the
    // curved terms, leaving p1 + t * (p2 - p1), so t = 0.5 gives (1.5, 3, -1.5).
    for (float t : {0.f, 0.25f, 0.5f, 1.f}) {
        CatmullRomSplineMath::InterpolateSegment(t, p0, p1, p2, p3, result);
        ExpectNear(V(result), glm::vec3(1.f + t, 2.f + 2.f * t, -1.f - t));
    }
}

TEST(CatmullRomSplineMath, WholeFactorsLandOnControlPoints) {
    float result[3];
    // At k = 3 the line has no following point and the loop continues to point 0, yet both must
    // return point 3 itself.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        CatmullRomSplineMath::PositionAtLine(static_cast<float>(k), Square.data(), 4, result);
        ExpectNear(V(result), V(Square.data() + k * 3));
        CatmullRomSplineMath::PositionAtLoop(static_cast<float>(k), Square.data(), 4, result);
        ExpectNear(V(result), V(Square.data() + k * 3));
    }
}

TEST(CatmullRomSplineMath, LoopWrapsAndLineClampsTheNeighbours) {
    const float* p = Square.data();
    float actual[3];
    float expected[3];
    // Factor 3.5 is halfway along the segment that starts at point 3. Its neighbours are 2, 3, 0
    // and 1, at float offsets 6, 9, 0 and 3.
    CatmullRomSplineMath::PositionAtLoop(3.5f, p, 4, actual);
    CatmullRomSplineMath::InterpolateSegment(0.5f, p + 6, p + 9, p + 0, p + 3, expected);
    ExpectNear(V(actual), V(expected));

    // On the line there is nothing after point 3, so it also stands in for both points that would
    // follow.
    CatmullRomSplineMath::PositionAtLine(3.5f, p, 4, actual);
    CatmullRomSplineMath::InterpolateSegment(0.5f, p + 6, p + 9, p + 9, p + 9, expected);
    ExpectNear(V(actual), V(expected));

    // Far outside the loop the index still wraps instead of reading outside the points.
    CatmullRomSplineMath::PositionAtLoop(-6.5f, p, 4, actual);
    EXPECT_TRUE(std::isfinite(actual[0]) && std::isfinite(actual[1]) && std::isfinite(actual[2]));
}

TEST(CatmullRomSplineMath, CullingSphereCoversTheStretch) {
    // Evenly spaced on a line, so the stretch [1, 3] runs straight from x = 1 to x = 3.
    const float line[] = {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 2.f, 0.f, 0.f,
                          3.f, 0.f, 0.f, 4.f, 0.f, 0.f, 5.f, 0.f, 0.f};
    float sphere[4];
    // The output is the centre followed by the plain radius: the ends x = 1 and x = 3 give centre
    // 2 and radius 1.
    CatmullRomSplineMath::CullingSphere(line, 6, 1.f, 3.f, sphere);
    ExpectNear(V(sphere), glm::vec3(2.f, 0.f, 0.f));
    EXPECT_NEAR(sphere[3], 1.f, 1e-5f);
}

TEST(CatmullRomSplineMath, PoseLooksAlongTheTravelDirection) {
    const float line[] = {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 2.f, 0.f, 0.f, 3.f, 0.f, 0.f};
    struct Case {
        float SpeedSign;
        glm::vec3 Forward;
    };
    // A negative sign turns the facing round but must leave the position at x = 1.5.
    for (const Case& c : {Case{1.f, {1.f, 0.f, 0.f}}, Case{-1.f, {-1.f, 0.f, 0.f}}}) {
        SCOPED_TRACE(c.SpeedSign);
        float position[3];
        float rotation[4];
        CatmullRomSplineMath::LinePositionAndLookAtPoint(line, 4, 1.5f, c.SpeedSign, position, rotation);
        ExpectNear(V(position), glm::vec3(1.5f, 0.f, 0.f));
        // The rotation array is ordered x, y, z, w, while this glm constructor takes w first.
        const glm::quat q(rotation[3], rotation[0], rotation[1], rotation[2]);
        ExpectNear(q * glm::vec3(0.f, 0.f, 1.f), c.Forward);
        ExpectNear(q * glm::vec3(0.f, 1.f, 0.f), glm::vec3(0.f, 1.f, 0.f));
    }

    // A single point gives no direction: a defined rotation, not NaN.
    float position[3];
    float rotation[4];
    CatmullRomSplineMath::LoopPositionAndLookAtPoint(line, 1, 0.f, 1.f, position, rotation);
    // For a unit quaternion w = 1 means no rotation, and a NaN would fail this comparison.
    EXPECT_FLOAT_EQ(rotation[3], 1.f);
}
