#include "core/math/CullingMath.h"

#include <gtest/gtest.h>

using Tessel::Pellow::Utils::CullingMath;

namespace {
// A box |x| < 10, |y| < 10, 1 < z < 100 as six inward planes (normal, distance).
constexpr float Box[24] = {
    1.f,  0.f,  0.f,  10.f,   // x > -10
    -1.f, 0.f,  0.f,  10.f,   // x < 10
    0.f,  1.f,  0.f,  10.f,   // y > -10
    0.f,  -1.f, 0.f,  10.f,   // y < 10
    0.f,  0.f,  1.f,  -1.f,   // near: z > 1
    0.f,  0.f,  -1.f, 100.f,  // far: z < 100
};
}  // namespace

TEST(CullingMath, CullSphereUsesTheSquaredRadiusAsItsMargin) {
    struct Case {
        float X, Z, RadiusSq;
        bool Visible;
    };
    const Case cases[] = {
        {0.f, 50.f, 0.f, true},
        {-12.f, 50.f, 2.25f, true},  // 2 outside; a radius of 1.5 passed squared reaches it
        {-12.f, 50.f, 1.5f, false},  // the same sphere with its root passed instead
        {-12.f, 50.f, 2.f, false},   // exactly on the margin is outside
        {0.f, 0.f, 0.5f, false},     // behind the near plane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << ", " << c.Z << " r2 " << c.RadiusSq);
        const float centre[3] = {c.X, 0.f, c.Z};
        EXPECT_EQ(CullingMath::CullSphere(centre, c.RadiusSq, Box), c.Visible);
    }
}

TEST(CullingMath, SpheresThatTouchIntersect) {
    const float a[3] = {0.f, 0.f, 0.f};
    const float b[3] = {3.f, 4.f, 0.f};  // 5 apart
    EXPECT_TRUE(CullingMath::SphereToSphereIntersection(a, 2.f, b, 3.f));
    EXPECT_TRUE(CullingMath::SphereToSphereIntersection(a, 4.f, b, 4.f));
    EXPECT_FALSE(CullingMath::SphereToSphereIntersection(a, 2.f, b, 2.9f));
}
