// Runs the autoplay bot on the headless host until a number of levels is finished: one frame after
// another, the bot's pointer events first, and a record of each finished level (frames it took, keys
// delivered, the counts it ended with and what the next level started with). Optional screenshots:
// one per finished level while its teleport plays, and a numbered sequence every few frames.
//
// Usage:
//   AutoplayRunner runner(host, game, &camera);           // camera may be null (no screenshots)
//   if (!runner.Run({.Levels = 3, .OnLevel = print})) puts(runner.Failure().c_str());
// The run holds no wall-clock figure, so two runs with one seed give the same records.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/autoplay/AutoplayBot.h"

namespace Engine {
class HeadlessHost;
}

namespace Tessel::Pellow::App {

class HeadlessCamera;

struct AutoplayLevel {
    int Level = 0;                      // the finished level's number, from 0
    int Frames = 0;                     // frames from its first to the frame the next level was built
    int Keys = 0;                       // keys delivered at its teleport
    int Gems = 0, Gold = 0, Gears = 0;  // counts when it ended
    int Bag = 0;                        // gems carried when it ended
    // What happened in it, read from the counts frame by frame: exchanges that went through (gems
    // for gold, gold for gears), boost levels and guns bought, and gears gained and paid.
    int GemTrades = 0, GoldTrades = 0;
    int BoostsBought = 0, GearBoostsBought = 0, GunsBought = 0;
    int GearsEarned = 0, GearsSpent = 0;
    // The first frame of the next level.
    int NextLevel = 0;
    int NextKeys = 0;
    int NextGems = 0, NextGold = 0, NextGears = 0, NextBag = 0;
};

struct AutoplayRunDesc {
    static constexpr int DefaultFrameBudget = 20000;  // per level: over five minutes of play

    int Levels = 1;
    int FrameBudget = DefaultFrameBudget;
    std::string ScreenshotPath{};  // "out/level.png" writes out/level-1.png, out/level-2.png, ...
    std::string ShotsDir{};        // with ShotEvery: a numbered picture every ShotEvery frames
    int ShotEvery = 0;
    std::function<void(const AutoplayLevel&)> OnLevel{};
    std::function<bool()> ShouldStop{};  // asked before each frame: true ends the run (Run returns false)
};

class AutoplayRunner {
public:
    AutoplayRunner(Engine::HeadlessHost& host, GameBootstrap& game, HeadlessCamera* camera);

    // False when a level ran out of its frame budget or a picture could not be written; Failure()
    // says which and how far the bot got.
    bool Run(const AutoplayRunDesc& desc);

    const std::vector<AutoplayLevel>& Levels() const { return _levels; }
    const std::string& Failure() const { return _failure; }
    const AutoplayBot& Bot() const { return _bot; }
    int FramesRun() const { return _frames; }

    // The line printed for a finished level.
    static std::string Describe(const AutoplayLevel& level);

private:
    bool Shoot(const std::string& path);

    Engine::HeadlessHost& _host;
    GameBootstrap& _game;
    HeadlessCamera* _camera;
    AutoplayBot _bot;
    std::vector<AutoplayLevel> _levels;
    std::string _failure;
    int _frames = 0;
};

}  // namespace Tessel::Pellow::App
