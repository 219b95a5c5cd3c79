/*
 * Tests the clock, the random generators and log capture, which all work on state shared across
 * the process. The random tests reseed to replay a sequence, while the time tests expect exact
 * totals and so need a clock that starts at zero.
 */
#include "engine/base/Time.h"

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/base/Random.h"

using Engine::Time;

TEST(Time, AdvanceScalesGameTimeButNotRealTime) {
    Time::SetTimeScale(0.5f);
    Time::Advance(1.f / 60.f);
    Time::Advance(1.f / 60.f);
    EXPECT_EQ(Time::FrameCount(), 2);
    EXPECT_FLOAT_EQ(Time::RealTimeSinceStartup(), 2.f / 60.f);
    // Two frames of 1/60 s at scale 0.5 add up to 2 * 0.5/60 = 1/60 s of game time.
    EXPECT_FLOAT_EQ(Time::GameTime(), 1.f / 60.f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.f / 60.f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.5f / 60.f);
}

TEST(Time, LongStallIsCappedForGameTimeOnly) {
    Time::Advance(3.f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), Time::MaxDeltaTime);
    EXPECT_FLOAT_EQ(Time::RealTimeSinceStartup(), 3.f);
    Time::SetTimeScale(0.f);
    Time::Advance(0.5f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.f);
}

TEST(Random, SeededSequenceRepeatsAndStaysInRange) {
    Engine::Random::InitState(42);
    int first[16];
    for (int& v : first)
        v = Engine::Random::Range(0, 5);
    Engine::Random::InitState(42);
    for (int v : first)
        EXPECT_EQ(Engine::Random::Range(0, 5), v);
    for (int i = 0; i < 1000; ++i) {
        const float f = Engine::Random::Value();
        EXPECT_GE(f, 0.f);
        EXPECT_LE(f, 1.f);
        EXPECT_LE(glm::length(Engine::Random::InsideUnitCircle()), 1.0001f);
        EXPECT_NEAR(glm::length(Engine::Random::Rotation()), 1.f, 1e-4f);
    }
    // Equal bounds leave nothing to choose from, and the bound itself comes back.
    EXPECT_EQ(Engine::Random::Range(3, 3), 3);
}

TEST(Random, SeededGuidsRepeat) {
    Engine::SeedGuids(7);
    const int a = Engine::NewGuidHash();
    const int b = Engine::NewGuidHash();
    Engine::SeedGuids(7);
    EXPECT_EQ(Engine::NewGuidHash(), a);
    EXPECT_EQ(Engine::NewGuidHash(), b);
    // Without this, a generator stuck on one value would pass the two checks above.
    EXPECT_NE(a, b);
}

TEST(Log, CaptureSeesLinesAndRestoresSink) {
    {
        Engine::LogCapture capture;
        Engine::Log::Warning("value ", 3, " of ", 4.5f);
        EXPECT_TRUE(capture.Contains("value 3 of 4.5"));
        EXPECT_EQ(capture.Count("value"), 1);
    }
    // Starts after the inner capture has ended, so its single line is "after" and not the earlier
    // warning.
    Engine::LogCapture outer;
    Engine::Log::Info("after");
    EXPECT_EQ(outer.Lines().size(), 1u);
}
