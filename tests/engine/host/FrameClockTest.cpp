#include "engine/host/FrameClock.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

TEST(FrameClock, MeasuresFramesWithTheNominalStepWhereThereIsNoPreviousFrame) {
    FrameClock clock;
    EXPECT_FLOAT_EQ(clock.Tick(1000.0), FrameClock::FirstFrameSeconds);
    EXPECT_FLOAT_EQ(clock.Tick(1000.25), 0.25f);
    EXPECT_FLOAT_EQ(clock.Tick(1000.2), 0.f);  // a clock that steps back
    // A hidden page gets no frames for a minute; that gap is no frame time.
    clock.Restart();
    EXPECT_FLOAT_EQ(clock.Tick(1060.0), FrameClock::FirstFrameSeconds);
    EXPECT_NEAR(clock.Tick(1060.016), 0.016f, 1e-5f);
}

}  // namespace
}  // namespace Engine
