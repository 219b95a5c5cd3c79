// An SDL window with an OpenGL ES 3.0 context: the desktop host draws into it, and render tests
// and screenshots use a hidden one on the "offscreen" video driver (EGL, no X server needed).
//
// Usage:
//   std::string error;
//   auto gl = GlContext::Create({.Width = 320, .Height = 240, .Offscreen = true}, error);
//   if (!gl) { Log::Error(error); ... }           // names the video driver and SDL's reason
//   Gfx::GlDevice device(gl->DrawableSize());
//   ...; gl->ReadPixels({0, 0, 320, 240}, rgba);  // bottom row first
//   gl->SwapBuffers();
//
// Only the context: events, input and the frame loop belong to the desktop host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/gfx/GfxTypes.h"
#include "engine/gfx/GlDevice.h"

struct SDL_Window;

namespace Engine {

// Defaults: a visible 640x480 window titled "Pellow" with vsync and a 24-bit depth buffer.
struct GlContextDesc {
    int Width = 640;
    int Height = 480;
    std::string Title = "Pellow";
    bool Hidden = false;
    // Selects SDL's "offscreen" video driver (implies a hidden window) when video is not yet running.
    bool Offscreen = false;
    bool VSync = true;
    int DepthBits = 24;
};

class GlContext {
public:
    // Nullptr on failure, with `error` naming the driver and the SDL reason.
    static std::unique_ptr<GlContext> Create(const GlContextDesc& desc, std::string& error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // A context sharing this one's objects, on a hidden window of its own with the same pixel
    // format, for building programs on another thread (see Gfx::SharedGlContext); nullptr when
    // the driver will not share. This context stays current here.
    std::unique_ptr<Gfx::SharedGlContext> CreateShared();

    SDL_Window* Window() const { return _window; }
    glm::ivec2 DrawableSize() const;
    void MakeCurrent();
    void SwapBuffers();
    // RGBA8 pixels of the default framebuffer, bottom row first.
    bool ReadPixels(const Gfx::PixelRect& rect, std::vector<uint8_t>& rgba) const;

    const std::string& VideoDriver() const { return _driver; }
    const std::string& GlRenderer() const { return _renderer; }
    const std::string& GlVersion() const { return _version; }

private:
    GlContext() = default;

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    std::string _driver, _renderer, _version;
};

}  // namespace Engine
