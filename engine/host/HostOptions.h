// The host's own command-line options (window size, headless mode, autoplay, frame and level
// counts, screenshot path and picture sequence, seed, asset folder). They configure the host only: everything
// the game reads comes from the authored assets.
//
// Usage: auto parsed = Engine::ParseHostOptions(argc, argv); if (!parsed.Error.empty()) { ... }
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Engine {

struct HostOptions {
    int Width = 540;  // portrait 9:16 by default
    int Height = 960;
    bool Headless = false;
    bool Autoplay = false;
    bool Fullscreen = false;
    int Levels = 0;                // autoplay: stop after this many finished levels (0 = no limit)
    int Frames = 0;                // stop after this many frames (0 = no limit)
    std::string ScreenshotPath;    // write a PNG of the last frame (or one per level with autoplay)
    std::string ShotsDir;          // with ShotEvery: a numbered PNG sequence written during play
    int ShotEvery = 0;             // frames between two pictures of the sequence
    std::optional<uint32_t> Seed;  // fixed seed for a reproducible run
    std::string AssetsDir;         // empty = the shipped assets
    int Workers = -1;              // job worker threads; -1 = the scheduler's default for the machine
    bool ReportMemory = false;     // autoplay: print the resident memory after every level
    std::string Quality = "auto";  // render quality: "auto", "light" or "full"
    bool Help = false;
};

struct ParsedHostOptions {
    HostOptions Options;
    std::string Error;  // empty when the command line was fine
};

ParsedHostOptions ParseHostOptions(int argc, const char* const* argv);
const char* HostOptionsUsage();

}  // namespace Engine
