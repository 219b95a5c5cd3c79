// Draws the running game into the current GL context: the world through the active render
// pipeline from the game's camera, then every UI canvas on top.
//
// Usage: GameRenderer renderer; if (!renderer.Init(game, size, problems, RenderQuality::Auto)) ...;
// every frame renderer.Render(drawableSize). Needs a current GL context for as long as it lives.
//
// Quality: the configuration names two pipelines, the full one for desktops and a light one for
// phones, the web and small screens. A host passes what the player or its platform asked for
// (RenderQuality::Auto lets ChooseRenderQuality decide from the platform and the screen size).
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/assets/Problems.h"
#include "engine/gfx/GlDevice.h"
#include "engine/gfx/RenderContext.h"
#include "engine/ui/UIRenderer.h"

namespace Tessel::Pellow {
class GameBootstrap;
}

namespace Tessel::Pellow::App {

enum class RenderQuality { Auto, Light, Full };

// "auto", "light" or "full"; nothing for any other text.
std::optional<RenderQuality> ParseRenderQuality(std::string_view text);
const char* ToString(RenderQuality quality);

// Screens whose short side has fewer pixels than this draw the light pipeline under Auto.
inline constexpr int LightQualityShortSide = 480;

// What Auto means here: light in the browser and on a small drawable, full otherwise. Light and
// Full are kept as asked.
RenderQuality ChooseRenderQuality(RenderQuality requested, glm::ivec2 drawableSize);

class GameRenderer {
public:
    GameRenderer() = default;
    ~GameRenderer();
    GameRenderer(const GameRenderer&) = delete;
    GameRenderer& operator=(const GameRenderer&) = delete;

    // Loads the pipeline of the chosen quality that the configuration names, installs the sky and
    // makes the device; false with problems.
    bool Init(GameBootstrap& game, glm::ivec2 size, Engine::Problems& problems,
              RenderQuality quality = RenderQuality::Auto);
    void Render(glm::ivec2 size);
    // Releases every GL resource; call while the context is still current.
    void Shutdown();
    Engine::Gfx::Device* Device() const { return _device.get(); }
    // Light or Full once Init has run.
    RenderQuality Quality() const { return _quality; }

private:
    GameBootstrap* _game = nullptr;
    std::unique_ptr<Engine::Gfx::GlDevice> _device;
    std::unique_ptr<Engine::Gfx::RenderContext> _context;
    std::unique_ptr<Engine::UI::UIRenderer> _ui;
    RenderQuality _quality = RenderQuality::Auto;
};

}  // namespace Tessel::Pellow::App
