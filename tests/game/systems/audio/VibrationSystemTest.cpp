/*
 * Checks which haptic calls the vibration system makes for queued requests. The fixture installs a
 * headless backend that records calls, then runs Init on the system, which must enable haptics
 * first. Tests set the game phase, push a request, run Refresh and compare the recorded calls.
 * They cover shaped and default vibrations, the limit of one request per frame, and the phases in
 * which requests play.
 */
#include "game/systems/audio/VibrationSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/haptics/HeadlessHaptics.h"
#include "game/events/PlayVibrationEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/frame/FrameClearSystem.h"
#include "tests/game/systems/level/LoadedLevel.h"

using namespace Tessel::Pellow;
using namespace Tessel::Pellow::Systems;
using Engine::HeadlessHaptics;
using Call = HeadlessHaptics::Call;
using Kind = HeadlessHaptics::CallKind;
using Events::PlayVibrationEvent;

namespace {

// The reference is const, yet += works through it, so tests can push without a mutable handle.
const auto& VibrationChannel() {
    return Framework::ChannelBus<PlayVibrationEvent>::Channel;
}

class VibrationSystemTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(_state, nullptr); }
    void TearDown() override { Engine::Haptics::SetCurrent(nullptr); }

    // Installs a recording backend with the given support and starts the system on it.
    HeadlessHaptics& InitWith(bool supported) {
        auto* haptics = new HeadlessHaptics(supported);
        Engine::Haptics::SetCurrent(std::unique_ptr<Engine::Haptics>(haptics));
        _system.Init(*_state);
        return *haptics;
    }

    Testing::LoadedLevel _level;
    GlobalState* _state = _level.State.get();
    VibrationSystem _system;
};

}  // namespace

TEST_F(VibrationSystemTest, EachTypePlaysWhatTheDeviceSupports) {
    struct Case {
        bool Supported;
        VibrationType Type;
        Call Expected;
    };
    const Call fallback{Kind::Default, 0, 0};
    const Case cases[] = {
        {true, VibrationType::Short, {Kind::Vibrate, 100, 80}},
        {true, VibrationType::Medium, {Kind::Vibrate, 150, 140}},
        {true, VibrationType::Long, {Kind::Vibrate, 300, 220}},
        {false, VibrationType::Short, fallback},
        {false, VibrationType::Medium, fallback},
        {false, VibrationType::Long, fallback},
    };
    _state->Phase = GamePhase::BattleProgress;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "supported " << c.Supported << ", type " << int(c.Type));
        HeadlessHaptics& haptics = InitWith(c.Supported);
        // Both styles switch the haptics on before anything can play.
        ASSERT_EQ(haptics.Calls(), (std::vector<Call>{{Kind::Enable, 0, 0}}));
        // Drops the Enable call so that the comparison below sees nothing but what Refresh did.
        haptics.ClearCalls();

        VibrationChannel() += PlayVibrationEvent{c.Type};
        _system.Refresh(*_state);
        EXPECT_EQ(haptics.Calls(), std::vector<Call>{c.Expected});
        EXPECT_FALSE(Framework::ChannelHelper::CanDrain(VibrationChannel()));
    }
}

TEST_F(VibrationSystemTest, OneVibrationPerFrameAndUnknownTypesAreUsedUpSilently) {
    HeadlessHaptics& haptics = InitWith(true);
    haptics.ClearCalls();
    _state->Phase = GamePhase::BattleProgress;

    // 7 matches none of the types. The first Refresh consumes it without a call and does not go on
    // to the next request, so Long waits for the second Refresh.
    VibrationChannel() += PlayVibrationEvent{static_cast<VibrationType>(7)};
    VibrationChannel() += PlayVibrationEvent{VibrationType::Long};
    _system.Refresh(*_state);
    EXPECT_TRUE(haptics.Calls().empty());
    _system.Refresh(*_state);
    EXPECT_EQ(haptics.Calls(), (std::vector<Call>{{Kind::Vibrate, 300, 220}}));
}

TEST_F(VibrationSystemTest, OnlyPlayedOrEndedLevelsVibrateAndOtherRequestsAreDroppedWithTheFrame) {
    HeadlessHaptics& haptics = InitWith(true);
    FrameClearSystem frameClear;
    const struct {
        GamePhase Phase;
        bool Plays;
    } cases[] = {
        {GamePhase::BattleWait, false},     {GamePhase::BattleProgress, true},
        {GamePhase::BattlePause, false},    {GamePhase::FieldObserve, false},
        {GamePhase::SleepAnimation, false}, {GamePhase::TeleportAwait, true},
        {GamePhase::BattleOver, true},
    };
    // The backend and channel are shared by all cases, so each one must end with an empty channel.
    for (const auto& c : cases) {
        SCOPED_TRACE(ToString(c.Phase));
        haptics.ClearCalls();
        _state->Phase = c.Phase;
        VibrationChannel() += PlayVibrationEvent{VibrationType::Short};
        _system.Refresh(*_state);
        // Removes a request that the phase kept from playing. Without this step, the Refresh in
        // BattleProgress below would play it and the count would be 1 instead of 0.
        frameClear.Refresh(*_state);

        // The next frame is a played one: a request held back earlier would show up now.
        _state->Phase = GamePhase::BattleProgress;
        _system.Refresh(*_state);
        // The count covers both Refresh calls, so it also shows that a request already played is
        // not played again.
        EXPECT_EQ(haptics.Calls().size(), c.Plays ? 1u : 0u);
    }
}
