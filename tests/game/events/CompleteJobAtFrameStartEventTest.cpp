#include "game/events/CompleteJobAtFrameStartEvent.h"

#include <gtest/gtest.h>

#include "engine/base/Time.h"
#include "engine/jobs/JobHandle.h"

using Tessel::Pellow::Events::CompleteJobAtFrameStartEvent;

TEST(CompleteJobAtFrameStartEvent, TakesTheFrameFromTheClockWhenMade) {
    for (int i = 0; i < 3; ++i)
        Engine::Time::Advance(1.0f / 60.0f);
    const int frame = Engine::Time::FrameCount();
    ASSERT_NE(frame, 0);  // otherwise a zero-filled Frame would pass too

    const Engine::JobHandle job{4, 9};
    const CompleteJobAtFrameStartEvent made(job);
    EXPECT_EQ(made.Job, job);
    EXPECT_EQ(made.Frame, frame);

    // The frame is the one the event was made in, not read again later.
    Engine::Time::Advance(1.0f / 60.0f);
    EXPECT_EQ(made.Frame, frame);
    EXPECT_EQ(CompleteJobAtFrameStartEvent(job).Frame, frame + 1);
}
