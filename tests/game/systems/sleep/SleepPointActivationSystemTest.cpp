/*
 * Checks how a player falls asleep at a tent: being slow enough inside a sleep point starts a
 * preparation process, finishing it switches the game to a dream, and five real seconds later play
 * resumes with a speed bonus. Tests of the start conditions call the activation system directly,
 * so a single refresh decides. Tests of the whole course run frames in which processes are updated
 * first, then activation, then the dream. Results are read from the battle state and from drained
 * events.
 */
#include "game/systems/sleep/SleepPointActivationSystem.h"

#include <vector>

#include <gtest/gtest.h>

#include "game/events/CompleteSleepPrepareProcessEvent.h"
#include "game/events/SyncPlayerRotationWithProcessEvent.h"
#include "game/events/SyncVfxStartEvent.h"
#include "game/systems/processes/PlayerProcessSystem.h"
#include "game/systems/processes/SleepPrepareProcess.h"
#include "game/systems/sleep/SleepDreamAnimationSystem.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Testing::CampFixture;
using Testing::Drain;

const glm::vec3 Tent{6.0f, 0.5f, 20.0f};
constexpr float TentRadiusSq = 4.0f;

// The tent is added second, so its id is 1; the distant point before it makes a wrong index show
// up.
struct SleepCamp : CampFixture {
    SleepCamp() {
        Battle.SleepPoints.Add(SleepPoint{{-20.0f, 0.0f, 0.0f}, TentRadiusSq});
        Battle.SleepPoints.Add(SleepPoint{Tent, TentRadiusSq});
    }
    // The systems of one frame that take part in sleeping, in frame order.
    void Step() {
        // The process system goes first, so a preparation that ends is followed by sleep within
        // the same frame.
        Frame([&] {
            PlayerProcessSystem().Refresh(State);
            SleepPointActivationSystem().Refresh(State);
            SleepDreamAnimationSystem().Refresh(State);
        });
    }
};

TEST(SleepPointActivationSystem, InANewLevelASlowPlayerStartsThePreparationAtOnce) {
    SleepCamp camp;
    camp.Battle.ProcessSpeedMultiplier = 0.5f;
    // On the rim, at the speed limit.
    camp.MoveTo(Tent + glm::vec3(0.0f, 3.0f, 2.0f), camp.State.MaxProcessVelocity);

    SleepPointActivationSystem().Refresh(camp.State);

    ASSERT_TRUE(camp.Battle.ActiveProcess.HasValue);
    const PlayerProcessDescription& process = camp.Battle.ActiveProcess.Value;
    EXPECT_EQ(process.Type, ProcessType::SleepPreparation);
    // The centre holds ground coordinates, x and z. The player stands 2 away in z and 3 higher: on
    // the ground that is 4, equal to the squared radius, while counting height would give 13 and
    // start nothing.
    EXPECT_EQ(process.Center, glm::vec2(Tent.x, Tent.z));
    EXPECT_EQ(process.LeaveRadiusSq, TentRadiusSq);
    // The multiplier scales the length of the preparation: 0.35 * 0.5 gives 0.175 seconds.
    EXPECT_FLOAT_EQ(process.EndTime - process.StartTime, 0.35f * 0.5f);
    EXPECT_EQ(camp.Battle.ReadActiveProcessData<SleepPrepareProcess>().SleepPointId, 1);
    const auto turns = Drain<Events::SyncPlayerRotationWithProcessEvent>();
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_EQ(turns[0].ProcessType, ProcessType::SleepPreparation);
    EXPECT_EQ(turns[0].EntityId, 1);
}

TEST(SleepPointActivationSystem, StartsNothingWhenTooFastTooSoonOrBusy) {
    const struct {
        const char* Name;
        float Velocity;
        float SinceLastSleep;
        bool Busy;
        GamePhase Phase;
        bool Starts;
    } cases[] = {
        {"running through", 0.21f, 100.0f, false, GamePhase::BattleProgress, false},
        {"slowed down inside", 0.2f, 100.0f, false, GamePhase::BattleProgress, true},
        {"exactly the cooldown after the last sleep", 0.0f, BattleState::SleepPointCooldown, false,
         GamePhase::BattleProgress, true},
        {"just short of the cooldown", 0.0f, 14.999f, false, GamePhase::BattleProgress, false},
        {"another process runs", 0.0f, 100.0f, true, GamePhase::BattleProgress, false},
        {"a shop pauses play", 0.0f, 100.0f, false, GamePhase::BattlePause, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SleepCamp camp;
        camp.MoveTo(Tent, c.Velocity);
        // A negative time puts the last sleep in the past: -14.999 means 14.999 seconds have gone
        // by, just under the cooldown of 15.
        camp.Battle.LastSleepTime = -c.SinceLastSleep;  // real time is 0
        camp.State.Phase = c.Phase;
        const PlayerProcessDescription other({0.0f, 0.0f}, 1000.0f, 0.0f, 9.0f, ProcessType::Exchange);
        if (c.Busy) camp.Battle.ActiveProcess = Corvane::Core::Option<PlayerProcessDescription>(other);

        SleepPointActivationSystem().Refresh(camp.State);

        // The busy case already holds an exchange process, so having a value does not yet mean
        // sleep; the type must match too.
        const bool sleeping = camp.Battle.ActiveProcess.HasValue &&
                              camp.Battle.ActiveProcess.Value.Type == ProcessType::SleepPreparation;
        EXPECT_EQ(sleeping, c.Starts);
        EXPECT_EQ(Drain<Events::SyncPlayerRotationWithProcessEvent>().size(), c.Starts ? 1u : 0u);
    }
}

// Unlike the start of a sleep, which is allowed at exactly the cooldown, the labels need strictly
// more.
TEST(SleepPointActivationSystem, LabelsShowOnlyOnceMoreThanTheCooldownHasPassed) {
    SleepCamp camp;
    const struct {
        float SinceLastSleep;
        bool Shown;
    } cases[] = {{14.0f, false}, {BattleState::SleepPointCooldown, false}, {15.001f, true}};
    for (const auto& c : cases) {
        camp.Battle.LastSleepTime = -c.SinceLastSleep;
        EXPECT_EQ(SleepPointActivationSystem::LabelsShown(camp.Battle), c.Shown) << c.SinceLastSleep;
    }
}

TEST(SleepPointActivationSystem, ACompletedPreparationDreamsFiveSecondsAndWakesWithABonus) {
    SleepCamp camp;
    camp.MoveTo(Tent);

    camp.Step();
    ASSERT_TRUE(camp.Battle.ActiveProcess.HasValue);
    // Copied now, because completion empties ActiveProcess.
    const float endTime = camp.Battle.ActiveProcess.Value.EndTime;
    // The last step of this loop is the one that moves game time past the end, so the checks below
    // see that very frame.
    while (Engine::Time::GameTime() <= endTime) {
        ASSERT_EQ(camp.State.Phase, GamePhase::BattleProgress);
        camp.Step();
    }

    // The frame after the end time: the process system completes it and the sleep starts at once.
    EXPECT_EQ(camp.State.Phase, GamePhase::SleepAnimation);
    const float asleep = Engine::Time::RealTimeSinceStartup();
    EXPECT_EQ(camp.Battle.LastSleepTime, asleep);
    EXPECT_EQ(camp.State.PhaseSwitchTime, asleep);
    EXPECT_FALSE(camp.FigureVisible());
    EXPECT_FALSE(camp.Battle.ActiveProcess.HasValue);
    const auto effects = Drain<Events::SyncVfxStartEvent>();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].Type, VfxType::Sleep);
    EXPECT_EQ(effects[0].Duration, 4.0f);
    EXPECT_EQ(effects[0].Delay, 0.0f);

    // The dream holds for five real seconds, whatever the player does; nothing new starts.
    while (Engine::Time::RealTimeSinceStartup() + CampFixture::FrameTime - asleep < 4.99f) {
        // The loop condition looks one frame ahead and stops short of 4.99 seconds, so each step
        // here stays inside the dream.
        camp.Step();
        ASSERT_EQ(camp.State.Phase, GamePhase::SleepAnimation);
        ASSERT_FALSE(camp.Battle.ActiveProcess.HasValue);
    }
    // Which frame crosses five seconds depends on rounding, so up to three are allowed, stopping
    // as soon as the dream ends.
    for (int i = 0; i < 3 && camp.State.Phase == GamePhase::SleepAnimation; ++i)
        camp.Step();
    EXPECT_EQ(camp.State.Phase, GamePhase::BattleProgress);
    EXPECT_GE(Engine::Time::RealTimeSinceStartup() - asleep, 5.0f);
    EXPECT_EQ(camp.Battle.ActivePlayerParamsPtr().BonusSpeed, 2.0f);
    EXPECT_TRUE(camp.FigureVisible());

    // Ten seconds of the cooldown remain: standing on at the tent starts nothing yet.
    camp.Step();
    EXPECT_FALSE(camp.Battle.ActiveProcess.HasValue);
}

TEST(SleepPointActivationSystem, LeavingDuringThePreparationCancelsItWithoutCooldown) {
    SleepCamp camp;
    camp.MoveTo(Tent);
    const float lastSleep = camp.Battle.LastSleepTime;
    camp.Step();
    ASSERT_TRUE(camp.Battle.ActiveProcess.HasValue);

    // An offset of 2.5 gives a squared distance of 6.25, outside the squared radius of 4.
    camp.MoveTo(Tent + glm::vec3(0.0f, 0.0f, 2.5f));
    camp.Step();
    EXPECT_FALSE(camp.Battle.ActiveProcess.HasValue);
    EXPECT_TRUE(Drain<Events::CompleteSleepPrepareProcessEvent>().empty());
    // With the last sleep time untouched, the return to the tent below can start a preparation at
    // once.
    EXPECT_EQ(camp.Battle.LastSleepTime, lastSleep);
    EXPECT_EQ(camp.State.Phase, GamePhase::BattleProgress);

    camp.MoveTo(Tent);
    camp.Step();
    ASSERT_TRUE(camp.Battle.ActiveProcess.HasValue);
    // A start time of now shows a fresh preparation, not the cancelled one resumed.
    EXPECT_EQ(camp.Battle.ActiveProcess.Value.StartTime, Engine::Time::GameTime());
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
