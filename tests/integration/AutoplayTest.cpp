// The autoplay bot plays the shipped game on the headless host, through the joystick and the shop
// screens only: whole levels are finished through the teleport and the next-level path, what the
// player owns is carried into the next level while the keys start again from zero, and a run is the
// same every time for one seed.
//
// Optimised builds play levels 0 to 4 with three seeds, and one longer game of eight levels in which
// the whole economy is used. Unoptimised and sanitizer builds run the frame loop many times slower, so
// they play levels 0 and 1 with one seed and leave the longer game out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/autoplay/AutoplayRunner.h"
#include "engine/assets/AssetRoot.h"
#include "engine/assets/AsyncReader.h"
#include "engine/assets/Problems.h"
#include "engine/base/Random.h"
#include "engine/base/StaticResets.h"
#include "engine/base/Time.h"
#include "engine/fx/EngineShaders.h"
#include "engine/gfx/Camera.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "game/GameBootstrap.h"

namespace Tessel::Pellow::App {
namespace {

#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
constexpr int LevelsPerRun = 2;
const std::vector<uint32_t> Seeds = {1};
constexpr bool LongGames = false;
#else
constexpr int LevelsPerRun = 5;
const std::vector<uint32_t> Seeds = {1, 2, 3};
constexpr bool LongGames = true;
#endif

struct Played {
    bool Finished = false;
    std::string Failure;
    std::vector<AutoplayLevel> Levels;
    AutoplayStats Stats;
};

// One game from start-up, as the executable runs it with --headless --autoplay --seed.
Played Play(uint32_t seed, int levels) {
    // Each run starts from a clean process state, so two runs in one test can be compared.
    Engine::StaticResets::ResetAll();
    Engine::Time::Reset();
    Engine::Random::InitState(seed);
    Engine::SeedGuids(seed);
    Engine::AssetRoot::SetRoot(std::string(PELLOW_SOURCE_DIR) + "/assets");
    Engine::EngineShaders::SetRoot(std::string(PELLOW_SOURCE_DIR) + "/shaders");
    Engine::JobScheduler::Init(2);
    Played played;
    {
        Engine::Scene scene;
        GameBootstrap game(scene);
        Engine::Problems problems;
        if (game.Load(problems)) {
            Engine::UI::EventSystem events;
            events.Install();
            Engine::HeadlessHost host(scene);
            Engine::Gfx::Camera::SetScreenSize({540, 960});
            game.Start();
            AutoplayRunner runner(host, game, nullptr);
            played.Finished = runner.Run({.Levels = levels});
            played.Failure = runner.Failure();
            played.Levels = runner.Levels();
            played.Stats = runner.Bot().Stats();
            game.Stop();
        } else {
            played.Failure = problems.ToString();
        }
        scene.Clear();
    }
    Engine::AsyncReader::Shutdown();
    Engine::JobScheduler::Shutdown();
    return played;
}

class AutoplaySeed : public ::testing::TestWithParam<uint32_t> {};

TEST_P(AutoplaySeed, FinishesLevelsCarryingEverythingButTheKeys) {
    const Played played = Play(GetParam(), LevelsPerRun);
    ASSERT_TRUE(played.Finished) << played.Failure;
    ASSERT_EQ(static_cast<int>(played.Levels.size()), LevelsPerRun);
    for (int i = 0; i < LevelsPerRun; ++i) {
        const AutoplayLevel& level = played.Levels[static_cast<size_t>(i)];
        SCOPED_TRACE(AutoplayRunner::Describe(level));
        EXPECT_EQ(level.Level, i);
        EXPECT_EQ(level.NextLevel, i + 1);
        EXPECT_EQ(level.Keys, 4);
        EXPECT_EQ(level.NextKeys, 0);
        EXPECT_EQ(level.NextGems, level.Gems);
        EXPECT_EQ(level.NextGold, level.Gold);
        EXPECT_EQ(level.NextGears, level.Gears);
        EXPECT_EQ(level.NextBag, level.Bag);
        // Every gem counted is carried: no payment ever took more gems than the bag held.
        EXPECT_EQ(level.Bag, level.Gems);
    }
    // The economy was used, through the real screens: gems traded, something bought, a rest taken.
    int gemTrades = 0, bought = 0;
    for (const AutoplayLevel& level : played.Levels) {
        gemTrades += level.GemTrades;
        bought += level.BoostsBought + level.GunsBought;
    }
    EXPECT_GT(gemTrades, 0);
    EXPECT_GT(bought, 0);
    EXPECT_GT(played.Stats.PurchaseTaps, 0);
    EXPECT_GT(played.Stats.Sleeps, 0);
    // Each level's fly-over started on entering the field and a tap on the field ended it.
    EXPECT_EQ(played.Stats.FlyOversSkipped, LevelsPerRun);
}

// Over a longer game every part of the economy comes into play: gold is traded for gears and the
// gears are spent on a boost sold for gears, and a gun is bought.
TEST(Autoplay, ALongerGameEarnsAndSpendsGearsAndBuysAGearBoostAndAGun) {
    if (!LongGames) GTEST_SKIP() << "a long game takes minutes in unoptimised builds";
    constexpr int Levels = 8;
    const Played played = Play(2, Levels);
    ASSERT_TRUE(played.Finished) << played.Failure;
    AutoplayLevel total;
    std::string lines;
    for (const AutoplayLevel& level : played.Levels) {
        lines += AutoplayRunner::Describe(level) + "\n";
        total.GoldTrades += level.GoldTrades;
        total.GearsEarned += level.GearsEarned;
        total.GearsSpent += level.GearsSpent;
        total.GearBoostsBought += level.GearBoostsBought;
        total.GunsBought += level.GunsBought;
    }
    SCOPED_TRACE(lines);
    EXPECT_GT(total.GoldTrades, 0);
    EXPECT_GT(total.GearsEarned, 0);
    EXPECT_GT(total.GearsSpent, 0);
    EXPECT_LE(total.GearsSpent, total.GearsEarned) << "no gears from nowhere";
    EXPECT_GT(total.GearBoostsBought, 0);
    EXPECT_GT(total.GunsBought, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutoplaySeed, ::testing::ValuesIn(Seeds));

TEST(Autoplay, SameSeedPlaysTheSameLevels) {
    const auto lines = [](const Played& played) {
        std::vector<std::string> out;
        for (const AutoplayLevel& level : played.Levels)
            out.push_back(AutoplayRunner::Describe(level));
        return out;
    };
    const Played first = Play(7, 1);
    const Played second = Play(7, 1);
    ASSERT_TRUE(first.Finished) << first.Failure;
    ASSERT_TRUE(second.Finished) << second.Failure;
    EXPECT_EQ(lines(first), lines(second));
}

}  // namespace
}  // namespace Tessel::Pellow::App
