/*
 * Plays the game with the bot, frame by frame, until the wanted number of levels has ended, and
 * keeps a record of each. Run compares the counts before and after a frame, and Tally books the
 * difference as trades, purchases and gears. A level's final counts are copied during the teleport
 * wait, and a changed island id then closes the record. A stop request, a missing state, a picture
 * that cannot be written or a used-up frame budget ends the run with false and a reason in
 * _failure.
 */
#include "app/autoplay/AutoplayRunner.h"

#include <algorithm>
#include <sstream>

#include "app/headless/HeadlessCamera.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "game/GameBootstrap.h"
#include "game/GlobalState.h"

namespace Tessel::Pellow::App {
namespace {

using Systems::CurrencyType;

// The teleport's picture is taken this far into its wait, when its effect is up.
constexpr int TeleportShotDelay = 60;

int Count(const GlobalState& state, CurrencyType currency) {
    return state.BattleState.Resources[static_cast<int>(currency)];
}

// An array that was not created sums to 0; the test stands before Length, so its length is not
// asked for.
int Sum(const Engine::JobArray<int32_t>& counts) {
    int sum = 0;
    for (int i = 0; counts.IsCreated() && i < counts.Length(); ++i)
        sum += counts[i];
    return sum;
}

// The counts a frame may change, to tell trades and purchases apart afterwards.
struct Ledger {
    int Gems = 0, Gold = 0, Gears = 0, Boosts = 0, Guns = 0;

    // The values are assigned by position, so their order has to match the fields above.
    static Ledger Of(const GlobalState& state) {
        return {Count(state, CurrencyType::Gems), Count(state, CurrencyType::Gold),
                Count(state, CurrencyType::Gears), Sum(state.BattleState.PurchasedBoosts),
                Sum(state.BattleState.PurchasedGuns)};
    }
};

// One frame's changes into the level's record. An exchange pays one currency and gives another in
// the same frame; a purchase is told by the purchase counts.
void Tally(AutoplayLevel& level, const Ledger& before, const Ledger& after) {
    // Works on net changes: 50 to 40 gold and 2 to 3 gears without a purchase gives one gear
    // earned and one gold trade. Gears gained and spent in the same frame cancel out.
    const int boosts = after.Boosts - before.Boosts, guns = after.Guns - before.Guns;
    level.BoostsBought += std::max(boosts, 0);
    level.GunsBought += std::max(guns, 0);
    const int gears = after.Gears - before.Gears;
    level.GearsEarned += std::max(gears, 0);
    level.GearsSpent += std::max(-gears, 0);
    if (boosts > 0 && gears < 0) level.GearBoostsBought += boosts;
    // When a purchase count has changed, a fall in gold may be its price, so no trade is booked
    // for that frame.
    if (boosts != 0 || guns != 0) return;
    // Counts frames in which a trade happened, not units: several exchanges in one frame count
    // once.
    if (after.Gems < before.Gems && after.Gold > before.Gold) ++level.GemTrades;
    if (after.Gold < before.Gold && gears > 0) ++level.GoldTrades;
}

}  // namespace

AutoplayRunner::AutoplayRunner(Engine::HeadlessHost& host, GameBootstrap& game, HeadlessCamera* camera)
    : _host(host), _game(game), _camera(camera), _bot(game) {}

std::string AutoplayRunner::Describe(const AutoplayLevel& level) {
    std::ostringstream line;
    line << "level " << level.Level << " done: frames " << level.Frames << ", keys " << level.Keys
         << ", gems " << level.Gems << ", gold " << level.Gold << ", gears " << level.Gears << "; trades "
         << level.GemTrades << " gems->gold, " << level.GoldTrades << " gold->gears; bought "
         << level.BoostsBought << " boosts (" << level.GearBoostsBought << " for gears), " << level.GunsBought
         << " guns; gears +" << level.GearsEarned << " -" << level.GearsSpent;
    return line.str();
}

// False means only that a picture could not be written. Having no camera is a success, so callers
// can stop on false without asking whether pictures are wanted.
bool AutoplayRunner::Shoot(const std::string& path) {
    if (_camera == nullptr || !_camera->IsOpen()) return true;  // no pictures asked for, or none possible
    if (_camera->Shoot(path)) return true;
    _failure = "could not write " + path;
    return false;
}

// Clears the records and the last failure but not _frames, so the numbers of the sequence pictures
// run on over repeated calls. With 0 levels wanted it returns true without playing a frame.
bool AutoplayRunner::Run(const AutoplayRunDesc& desc) {
    _levels.clear();
    _failure.clear();
    int levelFrames = 0;
    int teleportFrames = 0;
    bool levelShot = false;
    AutoplayLevel ending;
    AutoplayLevel tally;  // what the level in play has seen so far
    int level = -1;
    while (static_cast<int>(_levels.size()) < desc.Levels) {
        if (desc.ShouldStop && desc.ShouldStop()) {
            _failure = "stopped before the levels were finished";
            return false;
        }
        // Must come before RunFrame, which is to handle the pointer events queued here. The ledger
        // is taken between the two, so the difference covers exactly that frame.
        _bot.BeforeFrame();
        const GlobalState* before = _game.State();
        const Ledger ledger = before != nullptr ? Ledger::Of(*before) : Ledger{};
        // Without a state beforehand the ledger is all zeros, and comparing with it would book the
        // starting wallet as earnings.
        const bool counted = before != nullptr;
        _host.RunFrame();
        ++_frames;
        ++levelFrames;
        const GlobalState* state = _game.State();
        if (state == nullptr) {
            _failure = "the game did not start";
            return false;
        }
        const auto& battle = state->BattleState;
        if (level < 0) level = battle.IslandId;
        // The frame that changes the island is left out, as its counts may differ because of the
        // level change rather than by trade or purchase.
        if (counted && battle.IslandId == level) Tally(tally, ledger, Ledger::Of(*state));

        // The test for a positive interval comes first and guards the modulo against zero. An
        // interval of 30 gives pictures at frames 30, 60 and 90.
        if (desc.ShotEvery > 0 && !desc.ShotsDir.empty() && _frames % desc.ShotEvery == 0 &&
            !Shoot(HeadlessCamera::SequencePath(desc.ShotsDir, _frames)))
            return false;

        if (battle.IslandId != level) {
            // The next level was built this frame: close the record of the one that ended.
            ending.Level = level;
            ending.Frames = levelFrames;
            ending.NextLevel = battle.IslandId;
            ending.NextKeys = Count(*state, CurrencyType::Keys);
            ending.NextGems = Count(*state, CurrencyType::Gems);
            ending.NextGold = Count(*state, CurrencyType::Gold);
            ending.NextGears = Count(*state, CurrencyType::Gears);
            ending.NextBag = battle.PlayerBag.Length();
            ending.GemTrades = tally.GemTrades;
            ending.GoldTrades = tally.GoldTrades;
            ending.BoostsBought = tally.BoostsBought;
            ending.GearBoostsBought = tally.GearBoostsBought;
            ending.GunsBought = tally.GunsBought;
            ending.GearsEarned = tally.GearsEarned;
            ending.GearsSpent = tally.GearsSpent;
            tally = {};
            // Stands in when the teleport wait was too short for its own picture. It has to come
            // before push_back, since the number is the count of finished levels plus one.
            if (!levelShot && !desc.ScreenshotPath.empty() &&
                !Shoot(
                    HeadlessCamera::NumberedPath(desc.ScreenshotPath, static_cast<int>(_levels.size()) + 1)))
                return false;
            _levels.push_back(ending);
            if (desc.OnLevel) desc.OnLevel(ending);
            level = battle.IslandId;
            levelFrames = 0;
            teleportFrames = 0;
            levelShot = false;
            continue;
        }

        // The record is rewritten in each frame of the wait, so the last one before the level
        // change stands.
        if (state->Phase == GamePhase::TeleportAwait) {
            // Nothing changes the counts while the teleport plays: these are the level's final ones.
            ending = {};
            ending.Keys = battle.UsedKeyGems;
            ending.Gems = Count(*state, CurrencyType::Gems);
            ending.Gold = Count(*state, CurrencyType::Gold);
            ending.Gears = Count(*state, CurrencyType::Gears);
            ending.Bag = battle.PlayerBag.Length();
            // Equality makes this happen once per level, in the 60th frame of the wait.
            if (++teleportFrames == TeleportShotDelay && !desc.ScreenshotPath.empty()) {
                levelShot = true;
                if (!Shoot(HeadlessCamera::NumberedPath(desc.ScreenshotPath,
                                                        static_cast<int>(_levels.size()) + 1)))
                    return false;
            }
        }

        // The budget applies to each level separately, as levelFrames goes back to 0 when a record
        // is closed.
        if (levelFrames >= desc.FrameBudget) {
            std::ostringstream why;
            why << "level " << level << " not finished within " << desc.FrameBudget << " frames (phase "
                << ToString(state->Phase) << ", keys " << Count(*state, CurrencyType::Keys) << " collected, "
                << battle.UsedKeyGems << " delivered of " << battle.KeyGemsCondition << ", "
                << battle.KeyGemsLoot.Length() << " in the field, bag " << battle.PlayerBag.Length() << "/"
                << battle.BagCapacity << ", bot " << AutoplayBot::ToString(_bot.CurrentTask()) << ", "
                << _bot.Stats().Stuck << " targets given up";
            if (!_bot.Stats().LastGivenUp.empty()) why << ", the last " << _bot.Stats().LastGivenUp;
            why << ")";
            _failure = why.str();
            return false;
        }
    }
    return true;
}

}  // namespace Tessel::Pellow::App
