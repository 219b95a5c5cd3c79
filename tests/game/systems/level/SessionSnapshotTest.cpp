/*
 * Checks that a session can be captured from a running game, written as text, parsed back and
 * restored into another game. Tests that need a game build a StartedGame, which runs one life
 * cycle step on the shipped configuration and empties the channels listed there, so that later
 * reads of them start clean. Tests that only look at text start from the fixed snapshot of Earned.
 * The refusal tests change one thing in a good snapshot, so that each refusal has a single cause.
 */
#include "game/systems/level/SessionSnapshot.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/events/LevelProgressAnalyticEvent.h"
#include "game/events/ResourcesUpdateUIEvent.h"
#include "game/events/StartBackgroundMusicEvent.h"
#include "game/events/SyncPlayerWeaponSwapEvent.h"
#include "game/events/UIPopupActionEvent.h"
#include "game/events/UIShopStatusUpdateEvent.h"
#include "game/systems/level/LifeCycleSystem.h"
#include "game/systems/resources/CurrencyType.h"
#include "tests/game/systems/level/LoadedLevel.h"

namespace Tessel::Pellow::Systems {
namespace {

using Testing::Drain;
using Testing::LoadedLevel;

// The game after its first frame: level 0 built, its start-up events drained.
struct StartedGame : LoadedLevel {
    StartedGame() {
        // When the configuration does not load, the base constructor reports it and returns with
        // State still null. This constructor runs all the same, so it has to stop here, and the
        // test then ends at its own null check.
        if (State == nullptr) return;
        LifeCycleSystem().Refresh(*State);
        // The channels are shared by event type and not owned by a game, so events left here would
        // mix with those a later step pushes.
        Drain<Events::LevelProgressAnalyticEvent>();
        Drain<Events::StartBackgroundMusicEvent>();
        Drain<UIPopupActionEvent>();
        Drain<Events::ResourcesUpdateUIEvent>();
        Drain<Events::UIShopStatusUpdateEvent>();
    }
};

int Count(const BattleState& battle, CurrencyType type) {
    return battle.Resources[static_cast<int>(type)];
}

// A session well into the game: level 2, some of every currency, upgrades and a second gun.
SessionSnapshot Earned() {
    // Guns 0 and 1 are owned and gun 2 is not, which makes ActiveGun = 1 valid and leaves gun 2
    // for the refusal case of an equipped gun never bought. Keys stay 0 because Capture writes 0
    // for them, and the restore test compares a new capture with this snapshot.
    SessionSnapshot s;
    s.Level = 2;
    s.Resources = {120, 35, 7, 0};  // gold, gears, gems, keys
    s.Boosts = {1, 0, 2, 0};        // bag once, movement speed twice
    s.Guns = {1, 1, 0};
    s.ActiveGun = 1;
    return s;
}

TEST(SessionSnapshot, CapturesWhatWasEarnedAndComesBackFromItsText) {
    StartedGame game;
    ASSERT_NE(game.State, nullptr);
    BattleState& battle = game.Battle();
    // The state is set by hand and level 3 is not built, so the test depends on nothing but what
    // Capture reads.
    battle.IslandId = 3;
    battle.Resources[static_cast<int>(CurrencyType::Gold)] = 250;
    battle.Resources[static_cast<int>(CurrencyType::Gems)] = 12;
    battle.Resources[static_cast<int>(CurrencyType::Keys)] = 2;
    battle.PurchasedBoosts[2] = 3;
    battle.PurchasedGuns[2] = 1;
    battle.ActiveGun = 2;

    const SessionSnapshot captured = SessionSnapshot::Capture(*game.State);
    EXPECT_EQ(captured.Level, 3);
    EXPECT_EQ(captured.Resources[static_cast<size_t>(CurrencyType::Gold)], 250);
    EXPECT_EQ(captured.Resources[static_cast<size_t>(CurrencyType::Gems)], 12);
    // Keys open this level's teleport only; the level is entered again without them.
    EXPECT_EQ(captured.Resources[static_cast<size_t>(CurrencyType::Keys)], 0);
    EXPECT_EQ(captured.Boosts[2], 3);
    EXPECT_EQ(captured.ActiveGun, 2);

    std::string why;
    const auto parsed = SessionSnapshot::Parse(captured.Serialize(), why);
    // The comparison below dereferences the optional, so a failed parse must end the test here.
    ASSERT_TRUE(parsed.has_value()) << why;
    EXPECT_EQ(*parsed, captured);
}

TEST(SessionSnapshot, RefusesTextThatIsNotAnIntactSnapshotOfThisFormat) {
    const std::string good = Earned().Serialize();
    std::string edited = good;
    // Three digits take the place of three, so the text is still well-formed JSON and it is the
    // check that has to catch the change.
    edited.replace(edited.find("120"), 3, "999");  // more gold, check unchanged
    nlohmann::json unchecked = nlohmann::json::parse(good);
    // The data is untouched in this case: a missing check must be refused just as a wrong one is.
    unchecked.erase("check");
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "{\"game\":"},
        {"a list", "[1,2,3]"},
        {"another program's value", "{\"theme\":\"dark\"}"},
        {"another game", R"({"game":"other","version":1,"data":{},"check":"0"})"},
        {"a newer format", R"({"game":"pellow","version":2,"data":{},"check":"0"})"},
        {"an edited count", edited},
        {"no check", unchecked.dump()},
    };
    for (const auto& c : cases) {
        // Declared anew for each case, so a reason left by the case before cannot pass for this
        // one's.
        std::string why;
        EXPECT_FALSE(SessionSnapshot::Parse(c.Text, why).has_value()) << c.Name;
        EXPECT_FALSE(why.empty()) << c.Name;
    }
    // The unedited text must parse, or the refusals above could come from a fault they all share.
    std::string why;
    EXPECT_TRUE(SessionSnapshot::Parse(good, why).has_value()) << why;
}

// The plus before each lambda turns it into a plain function pointer. Without it the four lambdas
// would have four different types and the list could not be looped over.
TEST(SessionSnapshot, RefusesCountsThatNoGameCouldHave) {
    // Well-formed and correctly checked, but negative or out of range.
    for (auto tweak :
         {+[](SessionSnapshot& s) { s.Resources[0] = -5; }, +[](SessionSnapshot& s) { s.Level = -1; },
          +[](SessionSnapshot& s) { s.Level = 5000000; }, +[](SessionSnapshot& s) { s.ActiveGun = -2; }}) {
        SessionSnapshot s = Earned();
        // The change comes before Serialize, so the check is computed over the bad value and
        // cannot be what refuses it.
        tweak(s);
        std::string why;
        EXPECT_FALSE(SessionSnapshot::Parse(s.Serialize(), why).has_value()) << s.Serialize();
    }
}

TEST(SessionSnapshot, RestoreStartsTheSavedLevelAfreshWithTheCountsUpgradesAndGuns) {
    StartedGame game;
    ASSERT_NE(game.State, nullptr);
    BattleState& battle = game.Battle();
    // battle refers to the live state, which Restore changes in place, so the old values are
    // copied out first.
    const int bagBefore = battle.BagCapacity;
    const float speedBefore = battle.ActivePlayerParamsPtr().MoveSpeed;
    const SessionSnapshot saved = Earned();

    std::string why;
    ASSERT_TRUE(SessionSnapshot::Restore(*game.State, saved, why)) << why;

    EXPECT_EQ(battle.IslandId, 2);
    // Level 2 has a field 5 cells wide, one snow patch slot per cell.
    EXPECT_EQ(battle.SnowGrid.size(), 25u);
    EXPECT_EQ(Count(battle, CurrencyType::Gold), 120);
    EXPECT_EQ(Count(battle, CurrencyType::Gears), 35);
    EXPECT_EQ(Count(battle, CurrencyType::Gems), 7);
    EXPECT_EQ(Count(battle, CurrencyType::Keys), 0);
    // The upgrades work as bought: a bigger bag and a faster player, with nothing charged for them.
    EXPECT_EQ(battle.PurchasedBoosts[0], 1);
    EXPECT_EQ(battle.PurchasedBoosts[2], 2);
    EXPECT_GT(battle.BagCapacity, bagBefore);
    EXPECT_GT(battle.ActivePlayerParamsPtr().MoveSpeed, speedBefore);
    EXPECT_EQ(battle.PurchasedGuns[1], 1);
    EXPECT_EQ(battle.ActiveGun, 1);
    // StartedGame does not drain this channel, so the single event counts the start of level 0 as
    // well as the restore.
    EXPECT_EQ(Drain<Events::SyncPlayerWeaponSwapEvent>().size(), 1u);
    // The same again captures the same session: nothing was lost or doubled on the way.
    EXPECT_EQ(SessionSnapshot::Capture(*game.State), saved);
}

TEST(SessionSnapshot, RestoreLeavesTheGameAloneWhenTheSnapshotDoesNotFitIt) {
    const struct {
        const char* Name;
        void (*Tweak)(SessionSnapshot&);
    } cases[] = {
        {"fewer guns than the configuration", [](SessionSnapshot& s) { s.Guns.pop_back(); }},
        {"more upgrades than the configuration", [](SessionSnapshot& s) { s.Boosts.push_back(1); }},
        {"a currency the game does not have", [](SessionSnapshot& s) { s.Resources.push_back(3); }},
        {"an equipped gun never bought", [](SessionSnapshot& s) { s.ActiveGun = 2; }},
        {"a gun bought twice", [](SessionSnapshot& s) { s.Guns[1] = 2; }},
    };
    for (const auto& c : cases) {
        // A new game for each case, so a change made by one refused restore cannot carry over into
        // the next.
        StartedGame game;
        ASSERT_NE(game.State, nullptr);
        const SessionSnapshot before = SessionSnapshot::Capture(*game.State);
        // The test above restores this same snapshot with success, so the tweak alone is what
        // makes it unfit.
        SessionSnapshot s = Earned();
        c.Tweak(s);
        std::string why;
        EXPECT_FALSE(SessionSnapshot::Restore(*game.State, s, why)) << c.Name;
        EXPECT_FALSE(why.empty()) << c.Name;
        // Capture writes keys as 0, so this comparison covers the level, the other counts, the
        // upgrades and the guns, but not the keys.
        EXPECT_EQ(SessionSnapshot::Capture(*game.State), before) << c.Name;
        EXPECT_EQ(game.Battle().IslandId, 0) << c.Name;
    }
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
