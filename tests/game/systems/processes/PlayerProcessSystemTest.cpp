/*
 * Checks what becomes of a timed process that the player has to stay near: it is kept, cancelled
 * or completed. The tests put a process into the battle state, hand the system a speed limit and a
 * time directly, and then look at two things, whether the process is still active and which
 * completion channel received an event. The last test covers the description's own arithmetic for
 * progress and needs no battle at all.
 */
#include "game/systems/processes/PlayerProcessSystem.h"

#include <cmath>

#include <gtest/gtest.h>

#include "game/events/CompleteExchangeProcessEvent.h"
#include "game/events/CompleteLootProcessEvent.h"
#include "game/events/CompleteMachineFillingProcessEvent.h"
#include "game/events/CompleteSleepPrepareProcessEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/processes/SleepPrepareProcess.h"
#include "tests/game/systems/battle/BattleFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Framework::ChannelBus;
using Testing::BattleFixture;

// Counts without pulling, so the same channel can be asked several times within one test.
template <class E>
int Queued() {
    return ChannelBus<E>::Channel.Events().Count();
}

// Completion events by type, in ProcessType order.
int CompletionEvents(ProcessType type) {
    switch (type) {
        case ProcessType::Exchange:
            return Queued<Events::CompleteExchangeProcessEvent>();
        case ProcessType::ResourceFill:
            return Queued<Events::CompleteMachineFillingProcessEvent>();
        case ProcessType::LootCollect:
            return Queued<Events::CompleteLootProcessEvent>();
        case ProcessType::SleepPreparation:
            return Queued<Events::CompleteSleepPrepareProcessEvent>();
    }
    // The switch has no default, so a value outside its four cases ends up here.
    return 0;
}

// Together with the count for one type this shows that no other channel received anything.
int AllCompletionEvents() {
    return Queued<Events::CompleteExchangeProcessEvent>() +
           Queued<Events::CompleteMachineFillingProcessEvent>() + Queued<Events::CompleteLootProcessEvent>() +
           Queued<Events::CompleteSleepPrepareProcessEvent>();
}

constexpr float MaxVelocity = 0.25f;
constexpr float EndTime = 12.0f;

// The description takes the squared radius: 3 * 3 + 4 * 4 = 25 puts the player on the circle. The
// process runs from 10 to 12, so a time of 11 is halfway through.
void Start(BattleState& battle, ProcessType type = ProcessType::SleepPreparation) {
    // Circle of radius 5 around (0, 0): the player at (3, 4) stands exactly on it.
    battle.ActiveProcess = Corvane::Core::Option<PlayerProcessDescription>(
        PlayerProcessDescription({0.0f, 0.0f}, 25.0f, 10.0f, EndTime, type));
    // The payload is stored apart from the description, and the same kind is written whatever the
    // type. The 7 is there to be read back after the process has ended.
    battle.WriteActiveProcessData(SleepPrepareProcess{7});
}

TEST(PlayerProcessSystem, ProcessIsKeptCancelledOrCompleted) {
    // Each limit still belongs to the process: distance, speed and time may equal it without
    // ending anything. At (3, 4.001) the squared distance is about 25.008 and cancels, and the
    // first float above 12 is enough to complete.
    enum class Outcome { Kept, Cancelled, Completed };
    const struct {
        const char* Name;
        glm::vec3 Position;
        float Velocity;
        float Now;
        Outcome Expected;
    } cases[] = {
        {"inside, slow, before the end", {1.0f, 0.0f, 1.0f}, 0.0f, 11.0f, Outcome::Kept},
        {"exactly on the circle", {3.0f, 0.0f, 4.0f}, 0.0f, 11.0f, Outcome::Kept},
        {"exactly at the speed limit", {0.0f, 0.0f, 0.0f}, MaxVelocity, 11.0f, Outcome::Kept},
        {"at the end time itself", {0.0f, 0.0f, 0.0f}, 0.0f, EndTime, Outcome::Kept},
        {"just past the circle", {3.0f, 0.0f, 4.001f}, 0.0f, 11.0f, Outcome::Cancelled},
        {"faster than the limit", {0.0f, 0.0f, 0.0f}, 0.2501f, 11.0f, Outcome::Cancelled},
        // Leaving wins over completing: a process only completes for a player still at it.
        {"out of the circle after the end", {5.0f, 0.0f, 5.0f}, 0.0f, 13.0f, Outcome::Cancelled},
        {"on the circle at the limit after the end",
         {3.0f, 0.0f, 4.0f},
         MaxVelocity,
         std::nextafter(EndTime, 20.0f),
         Outcome::Completed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        BattleFixture f;
        Start(f.Battle);
        f.ThePlayer().Position = c.Position;
        f.ThePlayer().Velocity = c.Velocity;

        // The limit and the time are plain arguments, so the edge values reach the system exactly,
        // without a clock.
        PlayerProcessSystem::HandleActiveProcess(f.Battle, MaxVelocity, c.Now);

        EXPECT_EQ(f.Battle.ActiveProcess.HasValue, c.Expected == Outcome::Kept);
        // Exchange is blocked just as long as the process is kept, and a cancel frees it as well
        // as a completion does.
        EXPECT_EQ(f.Battle.CanExchange(), c.Expected != Outcome::Kept);
        EXPECT_EQ(AllCompletionEvents(), c.Expected == Outcome::Completed ? 1 : 0);
        EXPECT_EQ(Queued<Events::CompleteSleepPrepareProcessEvent>(),
                  c.Expected == Outcome::Completed ? 1 : 0);
        // Neither a cancel nor a completion touches the payload.
        EXPECT_EQ(f.Battle.ReadActiveProcessData<SleepPrepareProcess>().SleepPointId, 7);
        // The channels are static and can outlast the fixture, so without a reset a completion
        // could be counted again in the next case.
        Engine::StaticResets::ResetAll();
    }
}

TEST(PlayerProcessSystem, CompletionAnnouncesOnTheChannelOfItsType) {
    const ProcessType types[] = {ProcessType::Exchange, ProcessType::ResourceFill, ProcessType::LootCollect,
                                 ProcessType::SleepPreparation};
    for (const ProcessType type : types) {
        SCOPED_TRACE(static_cast<int>(type));
        BattleFixture f;
        Start(f.Battle, type);
        // The player is assumed to be within the circle and slow, as the fixture leaves them, and
        // 13 is past the end at 12, so the process completes.
        PlayerProcessSystem::HandleActiveProcess(f.Battle, MaxVelocity, 13.0f);
        EXPECT_EQ(CompletionEvents(type), 1);
        EXPECT_EQ(AllCompletionEvents(), 1);
        Engine::StaticResets::ResetAll();
    }

    BattleFixture f;
    // A type without a channel of its own: the process still ends and is removed, but nothing is
    // announced.
    Start(f.Battle, static_cast<ProcessType>(4));
    PlayerProcessSystem::HandleActiveProcess(f.Battle, MaxVelocity, 13.0f);
    EXPECT_FALSE(f.Battle.ActiveProcess.HasValue);
    EXPECT_EQ(AllCompletionEvents(), 0);
}

TEST(PlayerProcessSystem, NoProcessMeansNothingHappens) {
    BattleFixture f;
    // Too fast for the limit of 0.25 and, at time 100, far past any end used here, so the system
    // would have a reason to act if a process existed.
    f.ThePlayer().Velocity = 1.0f;
    PlayerProcessSystem::HandleActiveProcess(f.Battle, MaxVelocity, 100.0f);
    EXPECT_FALSE(f.Battle.ActiveProcess.HasValue);
    EXPECT_EQ(AllCompletionEvents(), 0);
}

// Progress is the elapsed part of the duration, held between 0 and 1. At 11 it is (11 - 10) / (12
// - 10) = 0.5; at 9 it would be -0.5 and becomes 0, and at 15 it would be 2.5 and becomes 1.
TEST(PlayerProcessDescription, ProgressGrowsFromZeroToOneAndStaysInRange) {
    const struct {
        float Start, End, Now, Progress;
    } cases[] = {
        {10.0f, 12.0f, 10.0f, 0.0f},
        {10.0f, 12.0f, 11.0f, 0.5f},
        {10.0f, 12.0f, 12.0f, 1.0f},
        {10.0f, 12.0f, 9.0f, 0.0f},
        {10.0f, 12.0f, 15.0f, 1.0f},
        // A zero-length process at its end divides 0 by 0: that counts as nothing done yet.
        {5.0f, 5.0f, 5.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Start << ".." << c.End << " at " << c.Now);
        const PlayerProcessDescription process({0.0f, 0.0f}, 1.0f, c.Start, c.End, ProcessType::Exchange);
        EXPECT_FLOAT_EQ(process.ProgressFactor(c.Now), c.Progress);
        // The remaining part is always the complement, so the zero-length process reports all of
        // it as still to do.
        EXPECT_FLOAT_EQ(process.RemainingFactor(c.Now), 1.0f - c.Progress);
    }
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
