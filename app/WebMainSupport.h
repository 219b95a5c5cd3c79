// What the web page's status hook reports, and the fingerprint of a generated field grid. Plain
// code with no browser in it, so the desktop build computes the same fingerprint for comparison.
//
// Usage: WebStatusJson(game, {.Drawable = size, .Frames = n}, &overlay) -> {"level":0,"phase":"...",...}
//        FieldGridHashText(db, seed, level) -> "7x7:1a2b3c4d5e6f7081"
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

namespace Tessel::Pellow {
class DbManager;
class GameBootstrap;
}  // namespace Tessel::Pellow

namespace Tessel::Pellow::App {

class DebugOverlay;

// What the web host knows of the page.
struct WebHostState {
    glm::ivec2 Drawable{1, 1};
    int Frames = 0;
    bool ContextLost = false;
    int ContextRestores = 0;
    bool Covered = false;  // the page's notice hides the canvas: frames stop
    // The start, on the page's clock: the first frame's end, the first picture of the game (-1 until
    // then), the longest frame up to it, the frames it took, and whether the browser built the
    // programs on its own threads while frames went on (KHR_parallel_shader_compile).
    double FirstFrameMs = -1.0;
    double PictureMs = -1.0;
    double LongestStartFrameMs = 0.0;
    int StartFrames = 0;
    bool ParallelCompile = false;
};

// level, phase, player position, currency counts, game and real time, time scale, frame count, drawing size,
// whether the start or the pause screen waits for a tap, the WebGL context's state, whether the page's
// notice covers the canvas, how the start went ("startup"), whether the debug overlay shows and, once
// it has refreshed, its numbers
// ("overlay": frame milliseconds, draws and allocations per frame, the allocations the page's callbacks
// made between frames per frame, refreshes since shown). `overlay` may
// be null. Read-only: nothing in it changes the game.
std::string WebStatusJson(const GameBootstrap& game, const WebHostState& host, const DebugOverlay* overlay);

// The grid the field generator makes for `seed` at `level` with the authored settings, as its size
// and a 64-bit FNV-1a hash of its cells.
std::string FieldGridHashText(const DbManager& db, uint32_t seed, int level);

}  // namespace Tessel::Pellow::App
