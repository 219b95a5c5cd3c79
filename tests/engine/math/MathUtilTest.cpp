/*
 * Pins down the conventions of the Math functions: angles in degrees, x right, y up and z forward
 * in the world, and a view space that looks down minus z. Rotations are mostly compared by the
 * angle between them or by where they send an axis, because q and -q have different components but
 * turn alike. The camera tests share a fixture that builds one view and projection, then check
 * planes and screen points against positions placed relative to that camera.
 */
#include "engine/math/MathUtil.h"

#include <gtest/gtest.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>

#include <cmath>

namespace Engine::Math {
namespace {

// The tolerance is absolute and applies to each component. The default suits unit vectors; callers
// pass a wider one for degrees, pixels and world positions.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

bool IsFinite(glm::quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

const glm::vec3 Forward(0, 0, 1), Up(0, 1, 0), Right(1, 0, 0);

TEST(MathEuler, KnownTurnsFollowTheWorldAxes) {
    struct Case {
        glm::vec3 degrees, axis, expected;
    };
    // The last two cases tell the order of turns apart. For (0, -90, 90), yawing first would send
    // forward to -x and the roll would carry it on to -y, instead of the expected -x. For (90, 0,
    // 90), pitching first would leave x alone and the roll would end at y instead of z.
    const Case cases[] = {
        {{0, 90, 0}, Forward, Right},     // yaw right
        {{90, 0, 0}, Forward, -Up},       // pitch down
        {{0, 0, 90}, Right, Up},          // roll
        {{0, -90, 90}, Forward, -Right},  // z is applied first, so it leaves forward alone
        {{90, 0, 90}, Right, Forward},    // roll x onto y, then pitch y onto z
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "euler " << c.degrees.x << ", " << c.degrees.y << ", " << c.degrees.z);
        ExpectNear(EulerToQuaternion(c.degrees) * c.axis, c.expected);
    }
}

TEST(MathEuler, OrderIsZThenXThenY) {
    const glm::vec3 angles[] = {{30, 45, 60}, {-20, 170, 5}, {80, -35, 120}, {10, 0, -90}};
    for (const glm::vec3& a : angles) {
        SCOPED_TRACE(testing::Message() << a.x << ", " << a.y << ", " << a.z);
        // The matrix is Y * X * Z, so the rightmost turn, z, reaches a vector first. The function
        // takes its angles in that same order and in radians, hence y, x, z with the conversion.
        const glm::mat3 expected(glm::eulerAngleYXZ(a.y * Deg2Rad, a.x * Deg2Rad, a.z * Deg2Rad));
        const glm::mat3 actual = glm::mat3_cast(EulerToQuaternion(a));
        for (int column = 0; column < 3; ++column)
            ExpectNear(actual[column], expected[column]);
    }
}

TEST(MathEuler, RoundTripGivesTheSameRotation) {
    // Gimbal-adjacent and wrapped angles come back as different numbers, so compare rotations.
    const glm::vec3 angles[] = {{0, 0, 0},        {30, 45, 60}, {89.9f, 10, 20}, {90, 30, 0},
                                {-90, 0, 45},     {90, 40, 25}, {270, 180, 359}, {45, -135, 170},
                                {-0.0001f, 0, 0}, {180, 0, 0},  {89.99f, 270, 1}};
    for (const glm::vec3& a : angles) {
        SCOPED_TRACE(testing::Message() << a.x << ", " << a.y << ", " << a.z);
        const glm::quat q = EulerToQuaternion(a);
        const glm::vec3 euler = QuaternionToEuler(q);
        for (int i = 0; i < 3; ++i) {
            // The range is half open: a pitch of -0.0001 may not come back negative, and wrapping
            // it may not produce 360 itself.
            EXPECT_GE(euler[i], 0.0f);
            EXPECT_LT(euler[i], 360.0f);
        }
        EXPECT_LT(Angle(EulerToQuaternion(euler), q), 0.05f);
    }
    // Away from the poles the angles themselves come back.
    ExpectNear(QuaternionToEuler(EulerToQuaternion({30, 45, 60})), {30, 45, 60}, 1e-3f);
    // Negative angles come back wrapped by one turn: -10 becomes 350, -20 becomes 340 and -30
    // becomes 330.
    ExpectNear(QuaternionToEuler(EulerToQuaternion({-10, -20, -30})), {350, 340, 330}, 1e-3f);
}

TEST(MathLookRotation, PointsZAlongForwardAndKeepsUpUp) {
    // The glm quaternion constructor takes w first, so (1, 0, 0, 0) is the identity.
    EXPECT_LT(Angle(LookRotation(Forward), glm::quat(1, 0, 0, 0)), 1e-3f);
    const glm::quat right = LookRotation(Right);
    ExpectNear(right * Forward, Right);
    ExpectNear(right * Up, Up);

    // The function gets the raw vector, about 3.74 long, while the expected direction is
    // normalised, so the input length must not matter.
    const glm::vec3 dir = glm::normalize(glm::vec3(1, 2, -3));
    const glm::quat q = LookRotation(glm::vec3(1, 2, -3));
    ExpectNear(q * Forward, dir);
    EXPECT_NEAR(glm::dot(q * Right, Up), 0.0f, 1e-5f);  // no roll
    // The roll check above would also pass for an upside-down result; the sign of up rules that
    // out.
    EXPECT_GT((q * Up).y, 0.0f);
    EXPECT_LT(Angle(q, glm::quatLookAtLH(dir, Up)), 1e-2f);
}

TEST(MathLookRotation, DegenerateInputStaysFinite) {
    // Compared exactly: a zero direction has to give the identity itself, not something close to
    // it.
    EXPECT_EQ(LookRotation(glm::vec3(0)), glm::quat(1, 0, 0, 0));
    // A forward parallel to up has a zero cross product with it, which leaves the sideways axis
    // undefined. The loop asks only for a finite result that still aims the right way and leaves
    // the roll open; (0, 3, 0) adds an input that is not unit length.
    for (const glm::vec3 forward : {Up, -Up, glm::vec3(0, 3, 0)}) {
        const glm::quat q = LookRotation(forward);
        ASSERT_TRUE(IsFinite(q));
        ExpectNear(q * Forward, glm::normalize(forward));
    }
    // Looking straight down pitches forward down, like Euler (90, 0, 0).
    EXPECT_LT(Angle(LookRotation(-Up), EulerToQuaternion({90, 0, 0})), 1e-2f);
    ASSERT_TRUE(IsFinite(LookRotation(Forward, glm::vec3(0))));
    // Opposite directions have no single turning axis, since any axis at right angles to them
    // gives a half turn. Only the landing point is checked, so the choice of axis stays free.
    ExpectNear(FromToRotation(Forward, -Forward) * Forward, -Forward);
}

TEST(MathSlerp, EndPointsMidpointShortestPathAndClamp) {
    const glm::quat a(1, 0, 0, 0);
    const glm::quat b = EulerToQuaternion({0, 90, 0});
    EXPECT_LT(Angle(Slerp(a, b, 0.0f), a), 1e-3f);
    EXPECT_LT(Angle(Slerp(a, b, 1.0f), b), 1e-3f);
    EXPECT_LT(Angle(Slerp(a, b, 0.5f), EulerToQuaternion({0, 45, 0})), 1e-3f);
    // -b is the same rotation: the blend must not go the long way round.
    EXPECT_LT(Angle(Slerp(a, -b, 0.5f), EulerToQuaternion({0, 45, 0})), 1e-3f);
    // t is clamped to 1 here, so 2 stops at b. The unclamped version below carries on past it: 2 x
    // 90 = 180 degrees.
    EXPECT_LT(Angle(Slerp(a, b, 2.0f), b), 1e-3f);
    EXPECT_LT(Angle(SlerpUnclamped(a, b, 2.0f), EulerToQuaternion({0, 180, 0})), 1e-2f);
    // Nearly equal rotations take the linear branch and still come out unit length.
    const glm::quat near = EulerToQuaternion({0, 0.5f, 0});
    // Without the final normalise, blending rotations half a degree apart at t = 0.3 would come
    // out about 2e-6 short, which this tolerance still notices.
    EXPECT_NEAR(glm::length(Slerp(a, near, 0.3f)), 1.0f, 1e-6f);
}

TEST(MathRotateTowards, StepsByAtMostTheDelta) {
    const glm::quat a(1, 0, 0, 0);
    const glm::quat b = EulerToQuaternion({0, 90, 0});
    EXPECT_NEAR(Angle(a, b), 90.0f, 1e-3f);
    EXPECT_NEAR(Angle(a, RotateTowards(a, b, 30.0f)), 30.0f, 1e-2f);
    // A step larger than the 90 degrees left must land on the target, not swing past it.
    EXPECT_LT(Angle(RotateTowards(a, b, 500.0f), b), 1e-3f);
}

TEST(MathScalars, WrapEaseAndStep) {
    // Unlike fmod, which would keep the sign and give -1, the result always wraps into the range.
    EXPECT_FLOAT_EQ(Repeat(-1.0f, 360.0f), 359.0f);
    EXPECT_FLOAT_EQ(Repeat(720.0f, 360.0f), 0.0f);
    // Adding 360 to -1e-8 rounds to exactly 360 in a float, so a plain wrap would return the
    // excluded upper end.
    EXPECT_LT(Repeat(-1e-8f, 360.0f), 360.0f);
    // The signed short way round: 10 - 350 = -340, plus one turn is 20. An exact half turn comes
    // out positive, as the 540 case shows.
    EXPECT_FLOAT_EQ(DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(DeltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_FLOAT_EQ(DeltaAngle(0.0f, 540.0f), 180.0f);
    EXPECT_FLOAT_EQ(Lerp(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_FLOAT_EQ(LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
    EXPECT_FLOAT_EQ(InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
    // Equal ends would divide by zero; the answer is defined as 0.
    EXPECT_FLOAT_EQ(InverseLerp(2.0f, 2.0f, 3.0f), 0.0f);
    // The curve is t * t * (3 - 2t): 0.0625 x 2.5 = 0.15625, times the span of 10.
    EXPECT_FLOAT_EQ(SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(SmoothStep(0.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_FLOAT_EQ(MoveTowards(0.0f, 1.0f, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(MoveTowards(0.0f, -1.0f, 5.0f), -1.0f);
    // The way is 5 long (a 3-4-5 triangle), so a step of 2.5 stops exactly halfway.
    ExpectNear(MoveTowards(glm::vec3(0), glm::vec3(3, 4, 0), 2.5f), {1.5f, 2.0f, 0.0f});
    ExpectNear(MoveTowards(glm::vec3(0), glm::vec3(3, 4, 0), 10.0f), {3, 4, 0});
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Approximately(1.0f, 1.001f));
    EXPECT_TRUE(Approximately(0.0f, 0.0f));
}

struct CameraFixture : testing::Test {
    glm::vec3 position{2, 5, -8};
    glm::quat rotation = EulerToQuaternion({30, 20, 0});
    // Members are initialised in declaration order, so position and rotation must stay above this
    // line.
    glm::mat4 view = ViewMatrix(position, rotation);
    // The aspect ratio matches the rectangle below: 540 / 960 = 9 / 16. Change them together.
    glm::mat4 projection = Projection(60.0f, 9.0f / 16.0f, 0.3f, 100.0f);
    // The corner is not at zero, so a screen conversion that forgets the offset gets caught.
    PixelRect rect{10, 20, 540, 960};
};

TEST_F(CameraFixture, ViewLooksDownMinusZ) {
    const glm::vec3 ahead = position + rotation * glm::vec3(0, 0, 7);
    // World forward is plus z and view forward is minus z, so 7 units ahead arrive as -7 while x
    // and y keep their sense.
    ExpectNear(glm::vec3(view * glm::vec4(ahead, 1)), {0, 0, -7}, 1e-4f);
    ExpectNear(glm::vec3(view * glm::vec4(position + rotation * Up, 1)), {0, 1, 0}, 1e-4f);
}

TEST_F(CameraFixture, FrustumPlanesFaceInward) {
    // Built from projection times view, the planes are in world space, so world points can be
    // tested directly. The normal is in xyz and the offset in w; a positive result means the inner
    // side.
    const auto planes = FrustumPlanes(projection * view);
    auto inside = [&](glm::vec3 p, int plane) {
        return glm::dot(glm::vec3(planes[plane]), p) + planes[plane].w > 0;
    };
    for (const glm::vec4& p : planes)
        EXPECT_NEAR(glm::length(glm::vec3(p)), 1.0f, 1e-5f);

    const glm::vec3 front = position + rotation * glm::vec3(0, 0, 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(inside(front, i)) << "plane " << i;
    EXPECT_FALSE(inside(position - rotation * glm::vec3(0, 0, 1), FrustumPlane::Near));
    EXPECT_FALSE(inside(position + rotation * glm::vec3(0, 0, 200), FrustumPlane::Far));
    // Each side plane rejects only the point beyond its own edge.
    const struct {
        // Offset as the camera sees it, with z pointing ahead; the loop rotates it into the world.
        glm::vec3 local;
        int plane;
    } outside[] = {{{-50, 0, 10}, FrustumPlane::Left},
                   {{50, 0, 10}, FrustumPlane::Right},
                   {{0, -50, 10}, FrustumPlane::Bottom},
                   {{0, 50, 10}, FrustumPlane::Top}};
    for (const auto& o : outside) {
        const glm::vec3 p = position + rotation * o.local;
        // At depth 10 the view reaches only a few units to each side, so 50 lies well outside.
        // Exactly one plane may object, which also catches left and right or top and bottom being
        // swapped.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(inside(p, i), i != o.plane) << "point for plane " << o.plane << ", plane " << i;
    }
}

TEST_F(CameraFixture, ScreenPointsRoundTrip) {
    const glm::vec3 ahead = position + rotation * glm::vec3(0, 0, 12);
    const glm::vec3 centre = WorldToScreenPoint(ahead, view, projection, rect);
    // The middle of the rectangle, 10 + 540 / 2 and 20 + 960 / 2. z is the distance along the view
    // direction, 12, not a 0 to 1 depth value.
    ExpectNear(centre, {10 + 270, 20 + 480, 12}, 1e-3f);
    // Origin bottom-left: a point above the view axis lands higher on the screen.
    EXPECT_GT(WorldToScreenPoint(ahead + rotation * Up, view, projection, rect).y, centre.y);

    const glm::vec3 world = position + rotation * glm::vec3(-1.5f, 2.0f, 9.0f);
    const glm::vec3 screen = WorldToScreenPoint(world, view, projection, rect);
    ExpectNear(ScreenToWorldPoint(screen, view, projection, rect), world, 1e-3f);
    // At distance 0 every pixel's ray is still at its start, so any screen position gives the
    // camera's own.
    ExpectNear(ScreenToWorldPoint({100, 200, 0}, view, projection, rect), position, 1e-3f);
}

}  // namespace
}  // namespace Engine::Math
