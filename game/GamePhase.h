// The top-level phase of the game: it gates which systems do work in a frame.
#pragma once

#include <cstdint>

namespace Tessel::Pellow {

enum class GamePhase : int32_t {
    Opening = 0,         // never entered
    WorldLoading = 1,    // never entered
    BattleWait = 2,      // start-up; the first level is built here
    BattleProgress = 3,  // normal play
    BattlePause = 4,     // a shop popup is open
    FieldObserve = 5,    // the camera fly-over runs
    SleepAnimation = 6,  // the dream after sleeping
    TeleportAwait = 7,   // the level-end teleport animation
    BattleOver = 8,      // never entered, though vibration still treats it as active
};

constexpr const char* ToString(GamePhase phase) {
    switch (phase) {
        case GamePhase::Opening:
            return "Opening";
        case GamePhase::WorldLoading:
            return "WorldLoading";
        case GamePhase::BattleWait:
            return "BattleWait";
        case GamePhase::BattleProgress:
            return "BattleProgress";
        case GamePhase::BattlePause:
            return "BattlePause";
        case GamePhase::FieldObserve:
            return "FieldObserve";
        case GamePhase::SleepAnimation:
            return "SleepAnimation";
        case GamePhase::TeleportAwait:
            return "TeleportAwait";
        case GamePhase::BattleOver:
            return "BattleOver";
    }
    return "?";
}

}  // namespace Tessel::Pellow
