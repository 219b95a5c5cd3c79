/*
 * Once a frame BeforeFrame reads the game phase and hands control to the shop taps, to the
 * skipping of the fly-over or to Play, which walks towards one current task. Choose picks that
 * task in a fixed order of priority, Plan turns it into a path of grid points, and Play follows
 * the path until TaskDone reports the end or Drop gives the target up. The task, its path and the
 * frame counters are shared by these methods, so a newly chosen task has to go through Plan before
 * it is walked. StartLevel must have built the grid before Play runs.
 */
#include "app/autoplay/AutoplayBot.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "app/autoplay/BotEconomy.h"
#include "engine/base/Time.h"
#include "engine/gfx/Camera.h"
#include "game/CoreInitializer.h"
#include "game/GameBootstrap.h"
#include "game/GlobalState.h"
#include "game/db/DbManager.h"
#include "game/db/DefaultResourceExchangerDescription.h"
#include "game/db/ExchangerDb.h"
#include "game/systems/resources/CurrencyHelper.h"
#include "game/systems/shops/ShopType.h"
#include "game/systems/ui/UISystem.h"
#include "game/ui/BonusShopPopup.h"
#include "game/ui/GunShopPopup.h"
#include "game/ui/PlayerInputPopup.h"
#include "game/ui/PopupType.h"
#include "game/ui/StartPopup.h"

namespace Tessel::Pellow::App {
namespace {

using BotEconomy::Count;
using Systems::BattleState;
using Systems::CurrencyType;

// Time limits are counted in calls of BeforeFrame, not in measured time: 3 stuck seconds make 180
// frames, and the limit for standing is 240.
constexpr int FramesPerSecond = 60;
// A walk that gets no closer for this long is given up (the bot's own frames, 1/60 s each).
constexpr int StuckFrames = static_cast<int>(AutoplayBot::StuckSeconds * FramesPerSecond);
// Standing at a building that does nothing for this long is given up too.
constexpr int StandFrames = 4 * FramesPerSecond;
// Keys come first: a key a little farther away still beats a heap.
constexpr float KeyBias = -3.0f;
// A single gem is worth a short detour only.
constexpr float SingleGemBias = 5.0f;
// The rest gives its bonus for about 19 s: worth it only while the last one has mostly burnt out.
constexpr float SleepWhenBonusBelow = 0.5f;

// Drops the height: walking is planned on the x/z plane, so world z becomes the y of the 2D point.
glm::vec2 Ground(glm::vec3 p) {
    return {p.x, p.z};
}

// Gives null when the entry is of another class or Find itself returns null. Callers test the
// result, or use an index that exchangerFor has tested already.
const DefaultResourceExchangerDescription* Trade(const GlobalState& state, int dbId) {
    return dynamic_cast<const DefaultResourceExchangerDescription*>(
        state.DbManager().ExchangerDb().Find(dbId));
}

// Packs kind and index into one number for _doneBuildings: shop 2 becomes 6 * 1000 + 2 = 6002.
// Keys stay distinct while indices are below 1000. One exchanger has separate keys for gem and
// gold trades, so finishing with one leaves the other open.
int BuildingKey(AutoplayBot::TaskKind kind, int index) {
    return static_cast<int>(kind) * 1000 + index;
}

}  // namespace

// The stick and the taps use different pointer ids, like two fingers, so a tap is not mixed up
// with the drag on the joystick.
AutoplayBot::AutoplayBot(GameBootstrap& game) : _game(game), _stick(JoystickPointerId), _shop(TapPointerId) {}

// These words end up in Stats().LastGivenUp and in the runner's failure text. The switch has no
// default, so "?" is left for a value outside the enum.
const char* AutoplayBot::ToString(TaskKind kind) {
    switch (kind) {
        case TaskKind::None:
            return "idle";
        case TaskKind::KeyGem:
            return "key gem";
        case TaskKind::Heap:
            return "gem heap";
        case TaskKind::SingleGem:
            return "single gem";
        case TaskKind::TradeGems:
            return "trading gems";
        case TaskKind::TradeGold:
            return "trading gold";
        case TaskKind::Shop:
            return "shop";
        case TaskKind::Sleep:
            return "sleep";
        case TaskKind::Teleport:
            return "teleport";
    }
    return "?";
}

GlobalState* AutoplayBot::State() const {
    return _game.State();
}

// Searches the system list by type on each call and takes the first match. Nothing is cached, so
// there is no pointer to go stale when the root changes.
Systems::UISystem* AutoplayBot::PopupManager() const {
    const CoreInitializer* root = _game.Root();
    if (root == nullptr) return nullptr;
    const Systems::SystemList& systems = root->GameSystems();
    for (int i = 0; i < systems.Count(); ++i)
        if (auto* manager = dynamic_cast<Systems::UISystem*>(systems.At(i))) return manager;
    return nullptr;
}

// No manager, no such popup and an inactive popup all give null. Callers can dynamic_cast the
// result directly, since casting null gives null again.
UI::PopupBase* AutoplayBot::ActivePopup(int type) const {
    const Systems::UISystem* manager = PopupManager();
    UI::PopupBase* popup = manager != nullptr ? manager->Find(static_cast<UI::PopupType>(type)) : nullptr;
    return popup != nullptr && popup->Active() ? popup : nullptr;
}

// The frame counter goes up first, even without a state, because the later checks compare frame
// numbers. The start screen ends the call early, and the result of a fly-over tap is settled
// before the phase is handled.
void AutoplayBot::BeforeFrame() {
    ++_frame;
    GlobalState* state = State();
    if (state == nullptr) return;
    // The opening screen waits for a touch anywhere, as a player gives it.
    if (auto* start =
            dynamic_cast<UI::StartPopup*>(ActivePopup(static_cast<int>(UI::StartPopup::ScreenType)));
        start != nullptr && start->WaitsForInput()) {
        TouchDriver::TapAt(glm::vec2(Engine::Gfx::Camera::ScreenSize()) * 0.5f, TapPointerId);
        return;
    }
    // A tap counts as a skip only if the phase has changed by the very next call: tapped in frame
    // 100, gone in frame 101. If the fly-over ends later, the mark is just cleared, which allows a
    // tap in the next fly-over.
    if (_skipTapFrame >= 0 && state->Phase != GamePhase::FieldObserve) {
        if (_skipTapFrame == _frame - 1) ++_stats.FlyOversSkipped;
        _skipTapFrame = -1;
    }
    switch (state->Phase) {
        case GamePhase::BattlePause:
            _stick.Release();
            _shop.Step(
                *state,
                dynamic_cast<UI::BonusShopPopup*>(ActivePopup(static_cast<int>(UI::PopupType::BonusShop))),
                dynamic_cast<UI::GunShopPopup*>(ActivePopup(static_cast<int>(UI::PopupType::GunShop))),
                _stats);
            return;
        case GamePhase::BattleProgress:
            if (const int shop = _shop.OpenShop(); shop >= 0) {
                // Back from a shop screen: remember what the wallet held, so the shop is not
                // walked into again until something changed.
                if (shop < static_cast<int>(_shopVisitWallet.size()))
                    _shopVisitWallet[static_cast<size_t>(shop)] = {
                        Count(state->BattleState, CurrencyType::Gold),
                        Count(state->BattleState, CurrencyType::Gears)};
                _shop.Leave();
                // TaskDone never ends a shop task, so a completed visit ends it here. Otherwise
                // Play would keep walking to the same shop.
                if (_task.Kind == TaskKind::Shop) _task = {};
            }
            // Has to come before Play, which relies on a grid and on lists that belong to this
            // island. The id starts at -1, and a grid that is still empty is built again on the
            // next call.
            if (_navLevel != state->BattleState.IslandId || _nav.Empty()) StartLevel(*state);
            Play(*state);
            return;
        case GamePhase::FieldObserve:
            SkipFlyOver(*state);
            return;
        case GamePhase::SleepAnimation:
            // The flag is tested before it is set, so a rest counts once however many frames the
            // phase lasts. The same flag makes TaskDone end the sleep task.
            if (!_sleptThisLevel) ++_stats.Sleeps;
            _sleptThisLevel = true;
            _stick.Release();
            return;
        default:
            _stick.Release();
            return;
    }
}

UI::PlayerInputPopup* AutoplayBot::Joystick() const {
    return dynamic_cast<UI::PlayerInputPopup*>(ActivePopup(static_cast<int>(UI::PopupType::JoystickInput)));
}

// Lifting the stick uses up a call of its own, so the tap comes in a later frame at the earliest.
void AutoplayBot::SkipFlyOver(GlobalState& state) {
    if (_stick.Down()) {
        _stick.Release();
        return;
    }
    // The short show at a level's start is left to play; the fly-over over the field is skipped.
    const ObservePhase phase = state.ObserveState.Phase;
    if (phase == ObservePhase::SetupTinyShow || phase == ObservePhase::TinyShow || _skipTapFrame >= 0) return;
    glm::vec2 press;
    float radius = 0.0f;
    const UI::PlayerInputPopup* joystick = Joystick();
    // Without an overlay or a free spot on it no tap is recorded, so the search is repeated on the
    // next call.
    if (joystick == nullptr || !TouchDriver::FindOverlaySpot(*joystick, press, radius)) return;
    TouchDriver::TapAt(press, TapPointerId);
    ++_stats.Taps;
    _skipTapFrame = _frame;
}

// Loot indices, key positions and building keys refer to one level's arrays and would point at
// wrong targets in the next, so they are cleared with the grid rebuild. Clearing the task makes
// Play choose and plan afresh.
void AutoplayBot::StartLevel(GlobalState& state) {
    const BattleState& battle = state.BattleState;
    // Paths go round the camp buildings unless heading for that one.
    _nav.Build(battle, NavGrid::CampBuildingZones(battle));
    _navLevel = battle.IslandId;
    _task = {};
    _path.clear();
    _campRound = true;
    _sleptThisLevel = false;
    _droppedKeys.clear();
    _droppedLoot.clear();
    _doneBuildings.clear();
    // A wallet of -1, -1 stands for "not visited": it equals no pair of real, non-negative counts.
    // The length is clamped first because a negative one would become huge as size_t.
    _shopVisitWallet.assign(static_cast<size_t>(std::max(battle.Shops.Length(), 0)), glm::ivec2(-1));
}

// ---- Playing ---------------------------------------------------------------------------------------

void AutoplayBot::Play(GlobalState& state) {
    const BattleState& battle = state.BattleState;
    const glm::vec2 player = Ground(battle.ActivePlayerPtr().Position);

    // A running task is kept until it is done, even if something closer turns up. If Choose
    // returns the same task again, its path and stuck timer stay as they are, since only Plan
    // resets them.
    if (_task.Kind == TaskKind::None || TaskDone(state, _task)) {
        const Task next = Choose(state);
        if (!SameTask(next, _task)) {
            _task = next;
            Plan(state);
        }
    }
    if (_task.Kind == TaskKind::None) {
        _stick.Release();
        return;
    }
    // Plan leaves the path empty when the player has no place on the grid or no grid point lies in
    // reach of the target.
    if (_path.empty()) {
        Drop("no way there");
        _stick.Release();
        return;
    }

    // Follow the path: find the path point the player is nearest to (a little way ahead only), then
    // aim at the farthest point further on that can be walked to in a straight line.
    const int last = static_cast<int>(_path.size()) - 1;
    int nearest = _pathIndex;
    float nearestDistance = glm::distance(player, _path[static_cast<size_t>(_pathIndex)]);
    // The search only looks forward, from index 10 at points 11 to 34. The bot thus never falls
    // back along the path, and a later stretch that happens to pass close by is not jumped to.
    for (int j = _pathIndex + 1; j <= std::min(last, _pathIndex + 24); ++j)
        if (const float d = glm::distance(player, _path[static_cast<size_t>(j)]); d < nearestDistance) {
            nearest = j;
            nearestDistance = d;
        }
    _pathIndex = nearest;
    // Once at a path point, aim past it: aiming at the point itself would only circle round it.
    const int first = nearestDistance < 0.35f ? std::min(_pathIndex + 1, last) : _pathIndex;
    glm::vec2 aim = _path[static_cast<size_t>(first)];
    // Cutting corners is given up for a while when it led nowhere: then the path is walked node by node.
    const bool strict = _frame - _progressFrame > FramesPerSecond;
    const Systems::PlayerParams& params = battle.ActivePlayerParamsPtr();
    // The distance the player covers in this frame: at a total speed of 6 and 1/60 s it is 0.1.
    const float step = Engine::Time::DeltaTime() * (params.MoveSpeed + params.BonusSpeed);
    // Tried from the far end backwards, so the first clear line is the longest one. In strict mode
    // the start is _pathIndex, which is not above first; the loop does not run and the aim stays
    // on the next point.
    for (int j = std::min(last, _pathIndex + (strict ? 0 : 20)); j > first; --j)
        if (_nav.LineOfSight(player, _path[static_cast<size_t>(j)], step)) {
            aim = _path[static_cast<size_t>(j)];
            break;
        }

    // An estimate: the way to the nearest point plus one grid step for each point after it. With
    // 10 points left and 0.2 to the nearest, it is 0.2 + 10 * Step.
    const float remaining = nearestDistance + static_cast<float>(last - _pathIndex) * NavGrid::Step;
    // Only a gain of more than 0.2 over the best value counts as progress, so swaying back and
    // forth cannot keep the stuck timer from running out.
    if (remaining < _bestRemaining - 0.2f) {
        _bestRemaining = remaining;
        _progressFrame = _frame;
    }

    // Returns before the stuck check, so waiting at a building is measured by the standing limit
    // alone.
    if (AtTarget(state, player)) {
        if (_arrivedFrame < 0) _arrivedFrame = _frame;
        _stick.Release();
        if (_frame - _arrivedFrame > StandFrames) Drop("nothing happened there");
        return;
    }
    // Leaving the spot restarts the standing timer, so it measures one unbroken stay.
    _arrivedFrame = -1;

    const bool pathDone = _pathIndex == last && nearestDistance < 0.3f;
    if (pathDone) {
        if (_task.Kind == TaskKind::Shop) {
            // A shop opens on walking in, not on standing: keep going through its centre.
            aim = _task.Point;
            if (glm::distance(player, _task.Point) < 0.3f) {
                Drop("the shop did not open");
                _stick.Release();
                return;
            }
        } else {
            // At the end of the path the target should have been taken; give it a moment.
            if (_frame - _progressFrame > FramesPerSecond) Drop("not taken at the end of the path");
            _stick.Release();
            return;
        }
    }
    // With the last progress in frame 1000, corners are no longer cut from frame 1061, and the
    // target is dropped in frame 1181.
    if (_frame - _progressFrame > StuckFrames) {
        Drop("no progress");
        _stick.Release();
        return;
    }
    const glm::vec2 toAim = aim - player;
    const float length = glm::length(toAim);
    // Too close for a usable direction; this also keeps the division below away from zero.
    if (length < 0.05f) {
        _stick.Release();
        return;
    }
    _stick.Steer(Joystick(), toAim / length);
}

// The distances filled in first are what BestPickup reads as walking costs, so that call must stay
// ahead of it. The order is: teleport when the keys suffice, camp errands, pickups, teleport with
// fewer keys, then a retry of dropped targets.
AutoplayBot::Task AutoplayBot::Choose(GlobalState& state) {
    const BattleState& battle = state.BattleState;
    _nav.DistancesFrom(Ground(battle.ActivePlayerPtr().Position));
    const int keys = Count(battle, CurrencyType::Keys);
    const bool keysLeft = battle.KeyGemsLoot.Length() > 0;
    // Also goes with fewer keys than required once none are left in the field: with 3 of 5
    // collected and 0 delivered, 3 > 0 sends the bot. Without undelivered keys that trip is not
    // made.
    if (keys >= battle.KeyGemsCondition || (!keysLeft && keys > battle.UsedKeyGems))
        return {.Kind = TaskKind::Teleport, .Point = Ground(battle.LevelEndPoint)};

    const bool bagFull = battle.PlayerBag.Length() >= battle.BagCapacity;
    // A full bag opens a new camp round, and buildings finished or dropped in the last one may be
    // visited again. During a round the list stays, or a dropped building would be picked at once.
    if (bagFull && !_campRound) {
        _campRound = true;
        _doneBuildings.clear();
    }
    if (_campRound) {
        if (auto errand = CampErrand(state)) return *errand;
        _campRound = false;
    }
    if (auto pickup = BestPickup(state)) return *pickup;
    // Keys may still lie in the field here, but none is on offer, so those in hand are delivered
    // before dropped targets get another try.
    if (keys > battle.UsedKeyGems) return {.Kind = TaskKind::Teleport, .Point = Ground(battle.LevelEndPoint)};
    // Nothing left but what was given up: a player would try again (the flame has melted more since,
    // and a path from here may differ) rather than stand still.
    if (!_droppedKeys.empty() || !_droppedLoot.empty()) {
        _droppedKeys.clear();
        _droppedLoot.clear();
        if (auto pickup = BestPickup(state)) return *pickup;
    }
    return {};
}

// Returns one errand at a time; Choose asks again after each, and nullopt closes the round. Gems
// are sold first so that the gold is there for the shops, and gears are bought only with what the
// shops leave.
std::optional<AutoplayBot::Task> AutoplayBot::CampErrand(GlobalState& state) {
    const BattleState& battle = state.BattleState;
    const auto done = [&](TaskKind kind, int index) {
        return std::find(_doneBuildings.begin(), _doneBuildings.end(), BuildingKey(kind, index)) !=
               _doneBuildings.end();
    };
    // Finds the first exchanger that trades in this direction and is not yet done for this kind of
    // task; -1 if there is none.
    const auto exchangerFor = [&](CurrencyType from, CurrencyType to, TaskKind kind) -> int {
        for (int i = 0; i < battle.Exchangers.Length(); ++i) {
            const DefaultResourceExchangerDescription* trade = Trade(state, battle.Exchangers[i].DbId);
            if (trade != nullptr && Systems::CurrencyHelper::Into(trade->From().Currency) == from &&
                Systems::CurrencyHelper::Into(trade->To().Currency) == to && !done(kind, i))
                return i;
        }
        return -1;
    };

    if (battle.PlayerBag.Length() > 0)
        if (const int i = exchangerFor(CurrencyType::Gems, CurrencyType::Gold, TaskKind::TradeGems); i >= 0)
            return Task{.Kind = TaskKind::TradeGems, .Index = i, .Point = battle.Exchangers[i].Position};

    // Gold is x and gears is y, the order in which BeforeFrame stores the wallet of a visit. The
    // comparison below depends on it.
    const glm::ivec2 wallet(Count(battle, CurrencyType::Gold), Count(battle, CurrencyType::Gears));
    for (int i = 0; i < battle.Shops.Length(); ++i) {
        if (done(TaskKind::Shop, i)) continue;
        if (i < static_cast<int>(_shopVisitWallet.size()) &&
            _shopVisitWallet[static_cast<size_t>(i)] == wallet)
            continue;
        const bool worth = battle.Shops[i].Type == Systems::ShopType::Bonuses
                               ? BotEconomy::AnyBoostAffordable(state)
                               : BotEconomy::AnyGunAffordable(state);
        if (worth) return Task{.Kind = TaskKind::Shop, .Index = i, .Point = battle.Shops[i].Position};
    }

    if (const int wanted = BotEconomy::GearsWanted(state); wanted > 0)
        if (const int i = exchangerFor(CurrencyType::Gold, CurrencyType::Gears, TaskKind::TradeGold);
            i >= 0) {
            const DefaultResourceExchangerDescription* trade = Trade(state, battle.Exchangers[i].DbId);
            // Gold per gear in whole numbers; the lower limit of 1 prevents a division by zero. At
            // 10 gold for 1 gear and 3 gears wanted, 30 gold must be free above the reserve. With
            // 2 gears in hand the goal is 5, where TaskDone stops the trade.
            const int perGear = std::max(trade->From().Amount, 1) / std::max(trade->To().Amount, 1);
            if (wallet.x - BotEconomy::GoldReserve(state) >= perGear * wanted)
                return Task{.Kind = TaskKind::TradeGold,
                            .Index = i,
                            .Point = battle.Exchangers[i].Position,
                            .Goal = wallet.y + wanted};
        }

    const bool rested =
        Engine::Time::RealTimeSinceStartup() - battle.LastSleepTime < BattleState::SleepPointCooldown;
    // Needs three things at once: no sleep used up on this level, the cooldown over, and a speed
    // bonus under the limit.
    if (!_sleptThisLevel && !rested && battle.ActivePlayerParamsPtr().BonusSpeed < SleepWhenBonusBelow)
        for (int i = 0; i < battle.SleepPoints.Length(); ++i)
            if (!done(TaskKind::Sleep, i))
                return Task{
                    .Kind = TaskKind::Sleep, .Index = i, .Point = Ground(battle.SleepPoints[i].Position)};
    return std::nullopt;
}

// The cheapest target wins, at walking distance plus bias. A key 12 away costs 9 and beats a heap
// at 10, while a single gem 6 away costs 11 and loses to it. Relies on the distances Choose has
// just filled in.
std::optional<AutoplayBot::Task> AutoplayBot::BestPickup(GlobalState& state) {
    const BattleState& battle = state.BattleState;
    std::optional<Task> best;
    float bestCost = NavGrid::Unreachable;
    const auto offer = [&](const Task& task, float bias) {
        // The cost is that of a grid point within reach of the target, not of its centre. A target
        // without such a point is not offered.
        const auto node = _nav.BestNodeWithin(task.Point, ReachRadius(state, task));
        if (!node) return;
        const float cost = _nav.Distance(*node) + bias;
        if (cost < bestCost) {
            bestCost = cost;
            best = task;
        }
    };
    for (int i = 0; i < battle.KeyGemsLoot.Length(); ++i) {
        const glm::vec3 key = battle.KeyGemsLoot[i];
        // Exact comparison works because the stored position is an unchanged copy of the list's
        // value.
        if (std::find(_droppedKeys.begin(), _droppedKeys.end(), key) != _droppedKeys.end()) continue;
        offer({.Kind = TaskKind::KeyGem, .KeyPosition = key, .Point = Ground(key)}, KeyBias);
    }
    // With a full bag only keys are offered.
    if (battle.PlayerBag.Length() < battle.BagCapacity)
        for (int i = 0; i < battle.PersistentLootPoints.Length(); ++i) {
            const Systems::LootPoint& loot = battle.PersistentLootPoints[i];
            if (loot.Amount <= 0 || loot.Currency != CurrencyType::Gems) continue;
            if (std::find(_droppedLoot.begin(), _droppedLoot.end(), i) != _droppedLoot.end()) continue;
            const bool single = loot.Capacity <= 1;
            offer({.Kind = single ? TaskKind::SingleGem : TaskKind::Heap, .Index = i, .Point = loot.Center},
                  single ? SingleGemBias : 0.0f);
        }
    return best;
}

// Asked at the start of each Play call while a task runs, before any movement. Indices are checked
// against the current lengths before they are used, and a target that no longer exists counts as
// done.
bool AutoplayBot::TaskDone(GlobalState& state, const Task& task) const {
    const BattleState& battle = state.BattleState;
    switch (task.Kind) {
        case TaskKind::None:
            return true;
        // A key that is no longer in the list counts as collected.
        case TaskKind::KeyGem:
            for (int i = 0; i < battle.KeyGemsLoot.Length(); ++i)
                if (battle.KeyGemsLoot[i] == task.KeyPosition) return false;
            return true;
        case TaskKind::Heap:
        case TaskKind::SingleGem:
            return task.Index >= battle.PersistentLootPoints.Length() ||
                   battle.PersistentLootPoints[task.Index].Amount <= 0 ||
                   battle.PlayerBag.Length() >= battle.BagCapacity;
        case TaskKind::TradeGems:
        case TaskKind::TradeGold: {
            if (task.Index >= battle.Exchangers.Length()) return true;
            const DefaultResourceExchangerDescription* trade =
                Trade(state, battle.Exchangers[task.Index].DbId);
            if (trade == nullptr) return true;
            const int held = Count(battle, Systems::CurrencyHelper::Into(trade->From().Currency));
            // Done once less than one exchange's price is held: at 10 per trade, 9 left over end
            // it. A gold trade can also end earlier, at its gear goal.
            if (held < trade->From().Amount) return true;
            return task.Kind == TaskKind::TradeGold && Count(battle, CurrencyType::Gears) >= task.Goal;
        }
        case TaskKind::Shop:
            return false;  // ends when the shop screen closes
        case TaskKind::Sleep:
            return _sleptThisLevel;
        case TaskKind::Teleport:
            return false;  // ends with the level
    }
    return true;
}

// Point is left out because it follows from the other fields. Goal is compared, so a changed
// number of wanted gears makes a new task with a new plan.
bool AutoplayBot::SameTask(const Task& a, const Task& b) const {
    return a.Kind == b.Kind && a.Index == b.Index && a.KeyPosition == b.KeyPosition && a.Goal == b.Goal;
}

// How close to the target a path may end. BestPickup and Plan use it to pick the grid point,
// AtTarget to recognise arrival at exchangers and sleep points.
float AutoplayBot::ReachRadius(const GlobalState& state, const Task& task) const {
    const BattleState& battle = state.BattleState;
    // Turns a squared radius into a distance with a margin, at least 0.25: a squared radius of 4
    // with a margin of 0.4 gives 1.6. A negative input counts as 0.
    const auto inside = [](float radiusSq, float keep) {
        return std::max(std::sqrt(std::max(radiusSq, 0.0f)) - keep, 0.25f);
    };
    switch (task.Kind) {
        case TaskKind::KeyGem:    // picked up within 2.5
        case TaskKind::Teleport:  // keys are handed over within 2.5
            return 2.0f;
        case TaskKind::Heap:
        case TaskKind::SingleGem:
            return inside(battle.PersistentLootPoints[task.Index].UseRadiusSq, 0.4f);
        case TaskKind::TradeGems:
        case TaskKind::TradeGold:
            return inside(battle.Exchangers[task.Index].UseRadiusSq, 0.4f);
        case TaskKind::Shop:
            return 0.75f;
        case TaskKind::Sleep:
            return std::min(0.6f, inside(battle.SleepPoints[task.Index].UseRadiusSq, 0.8f));
        case TaskKind::None:
            break;
    }
    return 0.5f;
}

// The added 0.2 lets the player stop slightly short of the path's end: 1.6 becomes 1.8, still
// inside a use radius of 2. Pickups and shops always give false, since they work by walking on.
bool AutoplayBot::AtTarget(const GlobalState& state, glm::vec2 player) const {
    const BattleState& battle = state.BattleState;
    const auto within = [&](glm::vec2 centre, float radius) {
        return glm::distance(player, centre) <= radius;
    };
    switch (_task.Kind) {
        case TaskKind::TradeGems:
        case TaskKind::TradeGold:
            return within(_task.Point, ReachRadius(state, _task) + 0.2f);
        case TaskKind::Teleport: {
            // Measured in 3D, unlike the other cases, so a height difference counts. The limit of
            // 2.3 is wider than the 2.0 used for planning but inside the 2.5 for handing over
            // keys.
            const glm::vec3 p = battle.ActivePlayerPtr().Position;
            const glm::vec3 d = p - battle.LevelEndPoint;
            return glm::dot(d, d) <= 2.3f * 2.3f;
        }
        case TaskKind::Sleep:
            return within(_task.Point, ReachRadius(state, _task) + 0.2f);
        default:
            return false;
    }
}

// Resets the path and the timers together, so a new task does not inherit the stuck time of the
// last one. On failure the path stays empty, and Play then drops the task.
void AutoplayBot::Plan(GlobalState& state) {
    _path.clear();
    _pathIndex = 0;
    _progressFrame = _frame;
    _bestRemaining = NavGrid::Unreachable;
    _arrivedFrame = -1;
    _planFrame = _frame;
    if (_task.Kind == TaskKind::None) return;
    // Counts planned trips to an exchanger, before anything has been traded.
    if (_task.Kind == TaskKind::TradeGems || _task.Kind == TaskKind::TradeGold) ++_stats.Trades;
    const BattleState& battle = state.BattleState;
    // The distances must start from where the player is now, as both the goal point and the path
    // are read from them.
    if (!_nav.DistancesFrom(Ground(battle.ActivePlayerPtr().Position))) return;
    if (const auto goal = _nav.BestNodeWithin(_task.Point, ReachRadius(state, _task)))
        _path = _nav.PathTo(*goal);
}

// Notes the target where Choose will look, then clears the task so that the next Play call picks
// another. Keys and loot can return when Choose runs out of targets, buildings in the next camp
// round. The text is built first because it needs the task.
void AutoplayBot::Drop(const char* why) {
    ++_stats.Stuck;
    _stats.LastGivenUp = std::string(ToString(_task.Kind)) + ": " + why;
    switch (_task.Kind) {
        case TaskKind::KeyGem:
            _droppedKeys.push_back(_task.KeyPosition);
            break;
        case TaskKind::Heap:
        case TaskKind::SingleGem:
            _droppedLoot.push_back(_task.Index);
            break;
        case TaskKind::Sleep:
            // Giving up one sleep point rules out the others on this level too.
            _sleptThisLevel = true;
            [[fallthrough]];
        case TaskKind::TradeGems:
        case TaskKind::TradeGold:
        case TaskKind::Shop:
            _doneBuildings.push_back(BuildingKey(_task.Kind, _task.Index));
            break;
        // Not noted anywhere, so Choose can pick the teleport again at once.
        case TaskKind::Teleport:
        case TaskKind::None:
            break;
    }
    _task = {};
    _path.clear();
}

}  // namespace Tessel::Pellow::App
