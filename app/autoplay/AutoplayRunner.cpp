#include "app/autoplay/AutoplayRunner.h"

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

}  // namespace

AutoplayRunner::AutoplayRunner(Engine::HeadlessHost& host, GameBootstrap& game, HeadlessCamera* camera)
    : _host(host), _game(game), _camera(camera), _bot(game) {}

std::string AutoplayRunner::Describe(const AutoplayLevel& level) {
    std::ostringstream line;
    line << "level " << level.Level << " done: frames " << level.Frames << ", keys " << level.Keys
         << ", gems " << level.Gems << ", gold " << level.Gold << ", gears " << level.Gears;
    return line.str();
}

bool AutoplayRunner::Shoot(const std::string& path) {
    if (_camera == nullptr || !_camera->IsOpen()) return true;  // no pictures asked for, or none possible
    if (_camera->Shoot(path)) return true;
    _failure = "could not write " + path;
    return false;
}

bool AutoplayRunner::Run(const AutoplayRunDesc& desc) {
    _levels.clear();
    _failure.clear();
    int levelFrames = 0;
    int teleportFrames = 0;
    bool levelShot = false;
    AutoplayLevel ending;
    int level = -1;
    while (static_cast<int>(_levels.size()) < desc.Levels) {
        if (desc.ShouldStop && desc.ShouldStop()) {
            _failure = "stopped before the levels were finished";
            return false;
        }
        _bot.BeforeFrame();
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

        if (state->Phase == GamePhase::TeleportAwait) {
            // Nothing changes the counts while the teleport plays: these are the level's final ones.
            ending = {};
            ending.Keys = battle.UsedKeyGems;
            ending.Gems = Count(*state, CurrencyType::Gems);
            ending.Gold = Count(*state, CurrencyType::Gold);
            ending.Gears = Count(*state, CurrencyType::Gears);
            ending.Bag = battle.PlayerBag.Length();
            if (++teleportFrames == TeleportShotDelay && !desc.ScreenshotPath.empty()) {
                levelShot = true;
                if (!Shoot(HeadlessCamera::NumberedPath(desc.ScreenshotPath,
                                                        static_cast<int>(_levels.size()) + 1)))
                    return false;
            }
        }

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
