#include "game/framework/EventQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Tessel::Pellow::Framework::EventQueue;

// Growth while the ring has wrapped around is where a ring buffer loses order; push and pull in a
// pattern that wraps the head past the end several times while the queue grows.
TEST(EventQueue, KeepsOrderAcrossWrapAroundAndGrowth) {
    EventQueue<int> queue;
    int nextIn = 0;
    int nextOut = 0;
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 5 + round % 7; ++i)
            queue.Enqueue(nextIn++);
        for (int i = 0; i < 4; ++i) {
            int value = -1;
            ASSERT_TRUE(queue.TryDequeue(value));
            ASSERT_EQ(value, nextOut++);
        }
    }
    int value = -1;
    while (queue.TryDequeue(value))
        ASSERT_EQ(value, nextOut++);
    EXPECT_EQ(nextOut, nextIn);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(EventQueue, SteadyUseDoesNotGrowAndClearKeepsStorage) {
    EventQueue<int> queue;
    for (int i = 0; i < 8; ++i)
        queue.Enqueue(i);
    const int capacity = queue.Capacity();
    for (int frame = 0; frame < 100; ++frame) {
        queue.Clear();
        for (int i = 0; i < 8; ++i)
            queue.Enqueue(i);
    }
    EXPECT_EQ(queue.Capacity(), capacity);
    EXPECT_EQ(queue.Count(), 8);
}

TEST(EventQueue, ReleasesWhatItHoldsOnClearAndDestruction) {
    auto tracked = std::make_shared<int>(1);
    {
        EventQueue<std::shared_ptr<int>> queue;
        for (int i = 0; i < 20; ++i)
            queue.Enqueue(tracked);  // crosses a growth
        EXPECT_EQ(tracked.use_count(), 21);
        queue.Clear();
        EXPECT_EQ(tracked.use_count(), 1);
        queue.Enqueue(tracked);
        queue.Enqueue(tracked);
        std::shared_ptr<int> out;
        ASSERT_TRUE(queue.TryDequeue(out));
        EXPECT_EQ(tracked.use_count(), 3);
    }
    EXPECT_EQ(tracked.use_count(), 1);
}
