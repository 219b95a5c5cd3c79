// Draws the current frame of a headless run offscreen and writes it as a PNG: the same pipeline and
// UI as the window, on a hidden software GL context. Open fails (and says why on stderr) when no
// offscreen GL can be had; a run without screenshots never needs one.
//
// Usage: HeadlessCamera camera; if (camera.Open(game, {w, h})) camera.Shoot("out/frame.png");
#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "app/GameRenderer.h"

namespace Engine {
class GlContext;
}

namespace Tessel::Pellow {
class GameBootstrap;
}

namespace Tessel::Pellow::App {

class HeadlessCamera {
public:
    HeadlessCamera();
    ~HeadlessCamera();
    HeadlessCamera(const HeadlessCamera&) = delete;
    HeadlessCamera& operator=(const HeadlessCamera&) = delete;

    bool Open(GameBootstrap& game, glm::ivec2 size, RenderQuality quality = RenderQuality::Auto);
    bool IsOpen() const { return _gl != nullptr; }
    // Renders the frame as it stands and writes it; creates the folder. False when the file could not
    // be written.
    bool Shoot(const std::string& path);

    // "out/level.png" with n = 2 gives "out/level-2.png" (the number goes before the extension).
    static std::string NumberedPath(const std::string& path, int n);
    // The picture of frame `frame` in a sequence: "<dir>/frame-000120.png".
    static std::string SequencePath(const std::string& dir, int frame);

private:
    // Rows read back from GL at a time when a picture is written.
    static constexpr int ReadBackRows = 32;

    std::unique_ptr<Engine::GlContext> _gl;
    GameRenderer _renderer;
};

}  // namespace Tessel::Pellow::App
