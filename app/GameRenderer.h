// Draws the running game into the current GL context: the world through the active render
// pipeline from the game's camera, then every UI canvas on top.
//
// Usage: GameRenderer renderer; if (!renderer.Init(game, problems)) ...; every frame
// renderer.Render(drawableSize). Needs a current GL context for as long as it lives.
#pragma once

#include <memory>

#include <glm/vec2.hpp>

#include "engine/assets/Problems.h"
#include "engine/gfx/GlDevice.h"
#include "engine/gfx/RenderContext.h"
#include "engine/ui/UIRenderer.h"

namespace Tessel::Pellow {
class GameBootstrap;
}

namespace Tessel::Pellow::App {

class GameRenderer {
public:
    GameRenderer() = default;
    ~GameRenderer();
    GameRenderer(const GameRenderer&) = delete;
    GameRenderer& operator=(const GameRenderer&) = delete;

    // Loads the pipeline the configuration names and makes the device; false with problems.
    bool Init(GameBootstrap& game, glm::ivec2 size, Engine::Problems& problems);
    void Render(glm::ivec2 size);
    // Releases every GL resource; call while the context is still current.
    void Shutdown();
    Engine::Gfx::Device* Device() const { return _device.get(); }

private:
    GameBootstrap* _game = nullptr;
    std::unique_ptr<Engine::Gfx::GlDevice> _device;
    std::unique_ptr<Engine::Gfx::RenderContext> _context;
    std::unique_ptr<Engine::UI::UIRenderer> _ui;
};

}  // namespace Tessel::Pellow::App
