// The autoplay bot: plays the running game as a finger would. Before each frame it reads the game
// state (the bot may look at everything) and acts only through pointer events on the real screens: it
// presses, drags and releases on the joystick overlay to walk, and taps shop rows and the close
// button at their on-screen rectangles. It collects key gems and gem heaps (the flame melts the snow
// ahead while it walks), trades gems at the exchangers when the bag is full, buys boosts and guns it
// can afford (once the first boost levels are in, it saves its gold for a gun), sleeps before heading
// out when the rest is ready, skips the camera fly-over with a tap, and delivers the keys at the
// teleport.
//
// Usage: AutoplayBot bot(game); each frame: bot.BeforeFrame(); host.RunFrame();
// An installed UI event system (Engine::UI::EventSystem::Current) carries the taps. Decisions depend
// only on the game state, so a run is reproducible for a seed. A target that makes no progress for
// StuckSeconds is dropped for the rest of the level and counted in Stats().Stuck.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "app/autoplay/AutoplayStats.h"
#include "app/autoplay/NavGrid.h"
#include "app/autoplay/ShopDriver.h"
#include "app/autoplay/TouchDriver.h"
#include "engine/scene/Ref.h"

namespace Tessel::Pellow {
class GameBootstrap;
class GlobalState;
}  // namespace Tessel::Pellow

namespace Tessel::Pellow::UI {
class PlayerInputPopup;
class PopupBase;
}  // namespace Tessel::Pellow::UI

namespace Tessel::Pellow::Systems {
class UISystem;
}

namespace Tessel::Pellow::App {

class AutoplayBot {
public:
    static constexpr float StuckSeconds = 3.0f;
    static constexpr int JoystickPointerId = 0;
    static constexpr int TapPointerId = 1;

    enum class TaskKind { None, KeyGem, Heap, SingleGem, TradeGems, TradeGold, Shop, Sleep, Teleport };

    explicit AutoplayBot(GameBootstrap& game);
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    // Looks at the state the last frame left and queues this frame's pointer events.
    void BeforeFrame();

    const AutoplayStats& Stats() const { return _stats; }
    TaskKind CurrentTask() const { return _task.Kind; }
    static const char* ToString(TaskKind kind);

private:
    struct Task {
        TaskKind Kind = TaskKind::None;
        int Index = -1;            // loot point, exchanger, shop or sleep point index
        glm::vec3 KeyPosition{0};  // key gems move in their list, so they are known by position
        glm::vec2 Point{0.0f};     // where the target is
        int Goal = 0;              // gold to gears: the gear count to stop at
    };

    GlobalState* State() const;
    Systems::UISystem* PopupManager() const;
    UI::PopupBase* ActivePopup(int type) const;

    void StartLevel(GlobalState& state);
    // During the fly-over: lifts the stick, then taps the playing field once to skip it.
    void SkipFlyOver(GlobalState& state);
    void Play(GlobalState& state);

    Task Choose(GlobalState& state);
    std::optional<Task> CampErrand(GlobalState& state);
    std::optional<Task> BestPickup(GlobalState& state);
    bool TaskDone(GlobalState& state, const Task& task) const;
    bool SameTask(const Task& a, const Task& b) const;
    void Plan(GlobalState& state);
    float ReachRadius(const GlobalState& state, const Task& task) const;
    // Whether the player stands where the task is carried out (then the stick is let go, unless the
    // task needs a walk through, as a shop does).
    bool AtTarget(const GlobalState& state, glm::vec2 player) const;
    void Drop(const char* why);

    UI::PlayerInputPopup* Joystick() const;

    GameBootstrap& _game;
    NavGrid _nav;
    int _navLevel = -1;
    AutoplayStats _stats;
    TouchDriver _stick;  // the thumb on the joystick overlay
    ShopDriver _shop;    // taps on the shop screens
    int _frame = 0;

    Task _task;
    std::vector<glm::vec2> _path;
    int _pathIndex = 0;
    int _progressFrame = 0;  // last frame the task got closer
    float _bestRemaining = 0.0f;
    int _arrivedFrame = -1;
    int _planFrame = -1000;

    bool _campRound = true;  // run the camp errands before heading (back) out
    bool _sleptThisLevel = false;
    std::vector<glm::vec3> _droppedKeys;
    std::vector<int> _droppedLoot;
    std::vector<int> _doneBuildings;  // exchanger/shop/sleep tasks dropped or finished this round
    // Gold and gears at the last visit of each shop: a shop is visited again only once they changed.
    std::vector<glm::ivec2> _shopVisitWallet;

    int _skipTapFrame = -1;  // frame of the tap that should end the running fly-over
};

}  // namespace Tessel::Pellow::App
