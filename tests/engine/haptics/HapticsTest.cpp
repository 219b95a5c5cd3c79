/*
 * Checks the gate in front of the vibration device: requests pass only while enabled, with
 * amplitude held to 1..255. HeadlessHaptics records what gets through, so the tests compare lists
 * of calls in order. The last test swaps the shared current backend and ends by passing null,
 * which leaves a silent one behind.
 */
#include "engine/haptics/Haptics.h"

#include <gtest/gtest.h>

#include "engine/haptics/HeadlessHaptics.h"

using Engine::Haptics;
using Engine::HeadlessHaptics;
using Kind = HeadlessHaptics::CallKind;

TEST(Haptics, NothingVibratesUntilEnabledAndAfterDisabled) {
    HeadlessHaptics haptics;
    haptics.Vibrate(100, 80);
    haptics.DefaultVibration();
    EXPECT_TRUE(haptics.Calls().empty());

    haptics.SetEnabled(true);
    haptics.SetEnabled(true);  // already on: not switched again
    haptics.Vibrate(100, 80);
    haptics.DefaultVibration();
    haptics.SetEnabled(false);
    haptics.Vibrate(300, 220);
    // Requests made while disabled are dropped, not queued: the first two do not reappear after
    // enabling.
    const std::vector<HeadlessHaptics::Call> expected = {
        {Kind::Enable}, {Kind::Vibrate, 100, 80}, {Kind::Default}, {Kind::Disable}};
    EXPECT_EQ(haptics.Calls(), expected);
}

TEST(Haptics, AmplitudeIsClampedAndEmptyDurationsDropped) {
    const struct {
        int ms, amplitude;
        int expectedAmplitude;  // 0: nothing reaches the device
    } cases[] = {
        {150, 140, 140}, {100, 0, 1},        {100, -40, 1}, {100, 1, 1}, {100, 255, 255},
        {100, 256, 255}, {100, 100000, 255}, {0, 80, 0},    {-5, 80, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ms << " ms at " << c.amplitude);
        HeadlessHaptics haptics;
        haptics.SetEnabled(true);
        // Enabling is itself recorded, so it is cleared to leave only the outcome of Vibrate.
        haptics.ClearCalls();
        haptics.Vibrate(c.ms, c.amplitude);
        // Zero is free to mark a dropped call because clamping never yields it: amplitude 0
        // becomes 1.
        if (c.expectedAmplitude == 0) {
            EXPECT_TRUE(haptics.Calls().empty());
        } else {
            ASSERT_EQ(haptics.Calls().size(), 1u);
            EXPECT_EQ(haptics.Calls()[0], (HeadlessHaptics::Call{Kind::Vibrate, c.ms, c.expectedAmplitude}));
        }
    }
}

TEST(Haptics, CurrentBackendIsSilentUntilTheHostChoosesOne) {
    Haptics& silent = Haptics::Current();
    EXPECT_FALSE(silent.IsSupported());
    silent.SetEnabled(true);
    silent.Vibrate(100, 80);
    silent.DefaultVibration();

    auto recorder = std::make_unique<HeadlessHaptics>(false);
    // Taken before the move, which leaves the unique_ptr null.
    HeadlessHaptics* raw = recorder.get();
    Haptics::SetCurrent(std::move(recorder));
    EXPECT_EQ(&Haptics::Current(), raw);
    EXPECT_FALSE(Haptics::Current().IsSupported());

    Haptics::SetCurrent(nullptr);
    EXPECT_NE(&Haptics::Current(), nullptr);
    // The first backend was switched on above, so its enabled state has not carried over.
    EXPECT_FALSE(Haptics::Current().Enabled());  // a fresh silent backend
}
