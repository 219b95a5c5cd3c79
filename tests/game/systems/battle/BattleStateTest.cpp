/*
 * Checks the delays that must pass since the last transfer before a process step, a loot transfer
 * or a key may go ahead.
 */
#include "game/systems/battle/BattleState.h"

#include <gtest/gtest.h>

#include "engine/base/Time.h"

using namespace Tessel::Pellow::Systems;

namespace {

TEST(BattleStateTest, PacedTransfersWaitTheirDelayInRealTime) {
    struct Case {
        float Elapsed;
        bool Process, Loot, Key;
    };
    // Each delay counts as passed at exactly its length.
    const Case cases[] = {
        {0.0f, false, false, false},   {0.0019f, false, false, false}, {0.002f, false, true, false},
        {0.0449f, false, true, false}, {0.045f, true, true, false},    {0.0999f, true, true, false},
        {0.1f, true, true, true},
    };
    BattleState battle;
    // With the last transfer at time zero, the clock reading is the elapsed time. At 0.045, loot
    // (0.002) and process (0.045) are open while the key (0.1) still waits.
    battle.LastProcessDataTime = 0.0f;
    for (const Case& c : cases) {
        Engine::Time::Reset();
        Engine::Time::Advance(c.Elapsed);
        SCOPED_TRACE(c.Elapsed);
        EXPECT_EQ(battle.CanStartProcess(), c.Process);
        EXPECT_EQ(battle.CanLoot(), c.Loot);
        EXPECT_EQ(battle.CanApplyKey(), c.Key);
    }
}

}  // namespace
