/*
 * Checks the wait between the start of the teleport and the next level. While the phase is
 * TeleportAwait the player's speed is held at 0, and once 2.5 s have passed since PhaseSwitchTime,
 * that moment included, a SpawnNextLevelEvent is sent. In battle play neither happens, however
 * long ago the phase changed.
 */
#include "game/systems/keys/TeleportAnimationSystem.h"

#include <cmath>

#include <gtest/gtest.h>

#include "game/events/SpawnNextLevelEvent.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Testing::CampFixture;
using Testing::Drain;

TEST(TeleportAnimationSystem, HoldsThePlayerAndAsksForTheNextLevelAfterItsTime) {
    const struct {
        const char* Name;
        GamePhase Phase;
        float SinceSwitch;
        bool Held;
        bool NextLevel;
    } cases[] = {
        {"just started", GamePhase::TeleportAwait, 0.0f, true, false},
        {"just short of its time", GamePhase::TeleportAwait, std::nextafter(2.5f, 0.0f), true, false},
        {"exactly its time", GamePhase::TeleportAwait, 2.5f, true, true},
        {"in play", GamePhase::BattleProgress, 10.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CampFixture camp;
        camp.State.Phase = c.Phase;
        camp.State.PhaseSwitchTime = -c.SinceSwitch;  // real time is 0
        // A nonzero speed makes it visible whether the system stopped the player or left it alone.
        camp.ThePlayer().Velocity = 4.0f;

        TeleportAnimationSystem().Refresh(camp.State);

        EXPECT_EQ(camp.ThePlayer().Velocity, c.Held ? 0.0f : 4.0f);
        EXPECT_EQ(Drain<SpawnNextLevelEvent>().size(), c.NextLevel ? 1u : 0u);
    }
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
