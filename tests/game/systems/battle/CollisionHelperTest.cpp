#include "game/systems/battle/CollisionHelper.h"

#include <cmath>

#include <gtest/gtest.h>

namespace Tessel::Pellow::Systems {
namespace {

// The smallest step past a coordinate, away from the shape.
float Out(float value, float away) {
    return std::nextafter(value, away);
}

// The rim belongs to the shape: a point exactly on it is inside, the next float outward is not.
TEST(CollisionHelper, TheRimOfARectangleAndOfACircleIsInsideAndOneStepPastItIsNot) {
    const RectCollider rect{{-2.0f, 1.0f}, {3.0f, 4.5f}};
    struct RectCase {
        glm::vec2 Point;
        bool Inside;
    };
    const RectCase rectCases[] = {
        {{-2.0f, 1.0f}, true},  // corners
        {{3.0f, 4.5f}, true},
        {{-2.0f, 4.5f}, true},
        {{3.0f, 1.0f}, true},
        {{0.5f, 1.0f}, true},  // edges
        {{0.5f, 4.5f}, true},
        {{-2.0f, 2.0f}, true},
        {{3.0f, 2.0f}, true},
        {{Out(-2.0f, -10.0f), 2.0f}, false},
        {{Out(3.0f, 10.0f), 2.0f}, false},
        {{0.5f, Out(1.0f, -10.0f)}, false},
        {{0.5f, Out(4.5f, 10.0f)}, false},
        {{Out(3.0f, 10.0f), Out(4.5f, 10.0f)}, false},
    };
    for (const RectCase& test : rectCases)
        EXPECT_EQ(CollisionHelper::Contains(rect, test.Point), test.Inside)
            << test.Point.x << ", " << test.Point.y;

    // Radius 5 around (1, 2): (3, 4) offsets make exact squares.
    const CircleCollider circle{{1.0f, 2.0f}, 25.0f};
    struct CircleCase {
        glm::vec2 Point;
        bool Inside;
    };
    const CircleCase circleCases[] = {
        {{4.0f, 6.0f}, true},  // on the rim, d = (3, 4)
        {{-2.0f, -2.0f}, true},
        {{6.0f, 2.0f}, true},
        {{1.0f, -3.0f}, true},
        {{1.0f, 2.0f}, true},  // the centre
        {{Out(6.0f, 10.0f), 2.0f}, false},
        // Two steps: one step past -3 is lost again when the offset to the centre is rounded.
        {{1.0f, Out(Out(-3.0f, -10.0f), -10.0f)}, false},
        {{4.0f, Out(6.0f, 10.0f)}, false},
    };
    for (const CircleCase& test : circleCases)
        EXPECT_EQ(CollisionHelper::Contains(circle, test.Point), test.Inside)
            << test.Point.x << ", " << test.Point.y;

    // A zero-radius circle holds only its centre.
    EXPECT_TRUE(CollisionHelper::Contains(CircleCollider{{1.0f, 2.0f}, 0.0f}, {1.0f, 2.0f}));
    EXPECT_FALSE(CollisionHelper::Contains(CircleCollider{{1.0f, 2.0f}, 0.0f}, {Out(1.0f, 10.0f), 2.0f}));
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
