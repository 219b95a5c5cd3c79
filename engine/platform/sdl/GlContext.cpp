/*
 * Creates an SDL window with an OpenGL ES 3.0 context, and on request a second hidden window whose
 * context shares objects with the first. Create works in the order video subsystem, attributes,
 * window, context, and undoes the finished steps when a later one fails; the destructor takes the
 * same things down in reverse. SDL's GL attributes are global state that CreateShared relies on
 * after Create has set them, and the GL calls act on whichever context is current on the calling
 * thread.
 */
#include "engine/platform/sdl/GlContext.h"

#include <SDL.h>

#include "engine/gfx/GlApi.h"

namespace Engine {

std::unique_ptr<GlContext> GlContext::Create(const GlContextDesc& desc, std::string& error) {
    const bool videoRunning = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    // SDL reads the driver hint while video starts, so it is set before SDL_InitSubSystem and
    // skipped once another user has video running.
    if (desc.Offscreen && !videoRunning) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        error = std::string("could not start SDL video (driver '") + (hint ? hint : "default") +
                "'): " + SDL_GetError();
        return nullptr;
    }
    const char* driverName = SDL_GetCurrentVideoDriver();
    const std::string driver = driverName ? driverName : "unknown";

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, desc.DepthBits);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.Hidden || desc.Offscreen)
        flags |= SDL_WINDOW_HIDDEN;
    else
        flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(desc.Title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, desc.Width, desc.Height, flags);
    if (!window) {
        // SDL_GetError is read before the clean-up calls, which could replace its message.
        error = "could not create a window with the SDL video driver '" + driver + "': " + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = "could not create an OpenGL ES 3.0 context with the SDL video driver '" + driver +
                "': " + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // SDL_GL_CreateContext has made the new context current, which this call and the glGetString
    // calls below need.
    SDL_GL_SetSwapInterval(desc.VSync ? 1 : 0);

    std::unique_ptr<GlContext> gl(new GlContext());
    gl->_window = window;
    gl->_context = context;
    gl->_driver = driver;
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    gl->_renderer = r ? r : "";
    gl->_version = v ? v : "";
    return gl;
}

namespace {

class SdlSharedContext final : public Gfx::SharedGlContext {
public:
    SdlSharedContext(SDL_Window* window, SDL_GLContext context) : _window(window), _context(context) {}
    // The context is deleted before the window it was created on.
    ~SdlSharedContext() override {
        SDL_GL_DeleteContext(_context);
        SDL_DestroyWindow(_window);
    }
    SdlSharedContext(const SdlSharedContext&) = delete;
    SdlSharedContext& operator=(const SdlSharedContext&) = delete;
    bool MakeCurrent() override { return SDL_GL_MakeCurrent(_window, _context) == 0; }
    // On the thread that made it current, which is about to end: SDL keeps the current window and
    // context per thread, and a thread it did not start must free that storage itself.
    void Release() override {
        SDL_GL_MakeCurrent(_window, nullptr);
        SDL_TLSCleanup();
    }

private:
    SDL_Window* _window;
    SDL_GLContext _context;
};

}  // namespace

std::unique_ptr<Gfx::SharedGlContext> GlContext::CreateShared() {
    // Sharing takes the context current on this thread as its partner, so this one is made current
    // first.
    MakeCurrent();
    // The attributes this context was made with still hold; sharing is asked for this one only.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    // Reset even on failure, since the attribute is global and later contexts would otherwise be
    // asked to share too.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // Making a context makes it current.
    MakeCurrent();
    if (!context) {
        if (window) SDL_DestroyWindow(window);
        return nullptr;
    }
    return std::make_unique<SdlSharedContext>(window, context);
}

GlContext::~GlContext() {
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(_window);
    // Balances the SDL_InitSubSystem in Create; SDL counts the users, so video stops only with the
    // last one.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 GlContext::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {w, h};
}

void GlContext::MakeCurrent() {
    SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context));
}

void GlContext::SwapBuffers() {
    SDL_GL_SwapWindow(_window);
}

bool GlContext::ReadPixels(const Gfx::PixelRect& r, std::vector<uint8_t>& rgba) const {
    if (r.Width <= 0 || r.Height <= 0) return false;
    // Four bytes per pixel, so 320 x 240 takes 307200 bytes; the cast comes first so the product
    // is computed in size_t.
    rgba.resize(static_cast<size_t>(r.Width) * r.Height * 4);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // With alignment 1 the rows follow each other without padding. At 8, rows 3 pixels wide would
    // start 16 bytes apart instead of 12, and two or more of them would overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(r.X, r.Y, r.Width, r.Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return glGetError() == GL_NO_ERROR;
}

}  // namespace Engine
