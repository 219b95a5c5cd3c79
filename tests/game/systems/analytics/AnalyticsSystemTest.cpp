/*
 * Checks that level progress events queued on a channel come out of the analytics client as status
 * and name pairs. A fixture installs its own client as the global instance, initializes it with a
 * recording sink and then starts the system. Each fixture test pushes events, runs Refresh,
 * flushes the client and compares what the sink holds. Two tests without the fixture pin the
 * naming of levels and the system's place in the frame order.
 */
#include "game/systems/analytics/AnalyticsSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/analytics/AnalyticsClient.h"
#include "game/events/LevelProgressAnalyticEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/SystemList.h"
#include "tests/game/systems/level/LoadedLevel.h"

using namespace Tessel::Pellow;
using namespace Tessel::Pellow::Systems;
using Engine::Analytics::AnalyticsClient;
using Engine::Analytics::AnalyticsEvent;
using Events::LevelProgressAnalyticEvent;

namespace {

// Write and Sent take the same lock, so an event delivered on another thread cannot change the
// list while a test copies it. Sent returns its own vector, which stays valid after the lock is
// released.
class RecordingSink final : public Engine::Analytics::IAnalyticsSink {
public:
    void Write(const AnalyticsEvent& event) override {
        std::lock_guard lock(_mutex);
        _events.push_back(event);
    }
    std::vector<std::pair<Engine::Analytics::ProgressionStatus, std::string>> Sent() {
        std::lock_guard lock(_mutex);
        std::vector<std::pair<Engine::Analytics::ProgressionStatus, std::string>> sent;
        for (const AnalyticsEvent& event : _events)
            sent.emplace_back(event.Status, event.Name);
        return sent;
    }

private:
    std::mutex _mutex;
    std::vector<AnalyticsEvent> _events;
};

using Engine::Analytics::ProgressionStatus::Complete;
using Engine::Analytics::ProgressionStatus::Start;

class AnalyticsSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(_state, nullptr);
        AnalyticsClient::SetInstanceForTests(&_client);
    }
    // Clears the global pointer while the client still exists, because the client is a member and
    // dies with the fixture.
    void TearDown() override { AnalyticsClient::SetInstanceForTests(nullptr); }

    // What the root does at start-up, with the client already set up by the test: the system's own
    // Init must not replace that set-up.
    void InitWithConsent(bool consent) {
        Engine::Analytics::AnalyticsSettings settings;
        settings.Consent = consent;
        _client.Initialize(settings, {_sink});
        _system.Init(*_state);
    }

    static void Push(Systems::ProgressionStatus status, int32_t level) {
        Framework::ChannelBus<LevelProgressAnalyticEvent>::Channel +=
            LevelProgressAnalyticEvent(status, level);
    }

    // Waits up to 20 seconds for delivery before reading the sink. A timeout fails the test but
    // still returns what has arrived.
    auto Sent() {
        EXPECT_TRUE(_client.Flush(std::chrono::seconds(20)));
        return _sink->Sent();
    }

    Testing::LoadedLevel _level;
    // Initialized from _level, so it must stay declared after it.
    GlobalState* _state = _level.State.get();
    AnalyticsClient _client;
    std::shared_ptr<RecordingSink> _sink = std::make_shared<RecordingSink>();
    AnalyticsSystem _system;
};

}  // namespace

TEST_F(AnalyticsSystemTest, FirstFrameSendsTheStartOfLevelZero) {
    InitWithConsent(true);
    _state->Phase = GamePhase::BattleWait;
    Push(Systems::ProgressionStatus::Start, 0);  // what the first level spawn pushes
    _system.Refresh(*_state);

    // The Sent inside decltype is not evaluated, so the client is flushed once here.
    EXPECT_EQ(Sent(), (decltype(Sent()){{Start, "Level_0"}}));
    EXPECT_FALSE(
        Framework::ChannelHelper::CanDrain(Framework::ChannelBus<LevelProgressAnalyticEvent>::Channel));
}

TEST_F(AnalyticsSystemTest, NextLevelSendsCompleteThenStartInTheSameFrameWhateverThePhase) {
    InitWithConsent(true);
    _state->Phase = GamePhase::TeleportAwait;
    Push(Systems::ProgressionStatus::Complete, 0);
    Push(Systems::ProgressionStatus::Start, 1);
    _system.Refresh(*_state);
    EXPECT_EQ(Sent(), (decltype(Sent()){{Complete, "Level_0"}, {Start, "Level_1"}}));

    _state->Phase = GamePhase::FieldObserve;
    Push(Systems::ProgressionStatus::Complete, 11);
    Push(Systems::ProgressionStatus::Start, 12);
    _system.Refresh(*_state);
    // The sink keeps the first frame's two entries, so this one looks at the last entry alone.
    EXPECT_EQ(Sent().back(), (std::pair{Start, std::string("Level_12")}));
}

TEST_F(AnalyticsSystemTest, ConsentOffStillEmptiesTheChannelButSendsNothing) {
    InitWithConsent(false);
    Push(Systems::ProgressionStatus::Start, 0);
    _system.Refresh(*_state);
    EXPECT_FALSE(
        Framework::ChannelHelper::CanDrain(Framework::ChannelBus<LevelProgressAnalyticEvent>::Channel));
    EXPECT_TRUE(Sent().empty());
}

TEST(AnalyticsSystem, NamesLevelsWithPlainDecimalDigits) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Level_0"}, {1, "Level_1"}, {12, "Level_12"}, {100, "Level_100"}};
    for (const auto& [level, name] : cases)
        EXPECT_EQ(AnalyticsSystem::ProgressionName(level), name);
}

TEST(AnalyticsSystem, RunsAfterTheLifeCycleAndBeforeTheFrameClear) {
    const auto entries = SystemList::Entries();
    const auto found = std::find_if(entries.begin(), entries.end(), [](const SystemListEntry& entry) {
        return entry.Name == "AnalyticsSystem";
    });
    // Stops the test before the iterator is dereferenced when no entry has that name.
    ASSERT_NE(found, entries.end());
    EXPECT_EQ(found->Position, 26);
}
