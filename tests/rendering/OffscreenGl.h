// An OpenGL ES 3 context on a pbuffer (EGL on Mesa's surfaceless platform, so no window system is
// needed), for the render tests and the render benchmarks. Needs the GL build (epoxy).
//
// Usage: std::string error; auto gl = OffscreenGl::Create(540, 960, error); if (!gl) ... error
#pragma once

#include <memory>
#include <string>

#include <epoxy/egl.h>

namespace Tessel::Rendering::Testing {

// An OpenGL ES 3 context on a pbuffer of the given size, current while it lives.
class OffscreenGl {
public:
    static std::unique_ptr<OffscreenGl> Create(int width, int height, std::string& error) {
        std::unique_ptr<OffscreenGl> gl(new OffscreenGl());
        gl->_display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (gl->_display == EGL_NO_DISPLAY || !eglInitialize(gl->_display, nullptr, nullptr)) {
            error = "no EGL display on the surfaceless platform";
            return nullptr;
        }
        const EGLint attrs[] = {EGL_SURFACE_TYPE,
                                EGL_PBUFFER_BIT,
                                EGL_RENDERABLE_TYPE,
                                EGL_OPENGL_ES3_BIT,
                                EGL_RED_SIZE,
                                8,
                                EGL_GREEN_SIZE,
                                8,
                                EGL_BLUE_SIZE,
                                8,
                                EGL_ALPHA_SIZE,
                                8,
                                EGL_DEPTH_SIZE,
                                24,
                                EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(gl->_display, attrs, &config, 1, &count) || count < 1) {
            error = "no EGL config for an OpenGL ES 3 pbuffer";
            return nullptr;
        }
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint contextAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        gl->_context = eglCreateContext(gl->_display, config, EGL_NO_CONTEXT, contextAttrs);
        const EGLint surfaceAttrs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        gl->_surface = eglCreatePbufferSurface(gl->_display, config, surfaceAttrs);
        if (gl->_context == EGL_NO_CONTEXT || gl->_surface == EGL_NO_SURFACE ||
            !eglMakeCurrent(gl->_display, gl->_surface, gl->_surface, gl->_context)) {
            error = "cannot make an OpenGL ES 3 context current";
            return nullptr;
        }
        return gl;
    }
    ~OffscreenGl() {
        if (_display == EGL_NO_DISPLAY) return;
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (_surface != EGL_NO_SURFACE) eglDestroySurface(_display, _surface);
        if (_context != EGL_NO_CONTEXT) eglDestroyContext(_display, _context);
        eglTerminate(_display);
    }
    void MakeCurrent() { eglMakeCurrent(_display, _surface, _surface, _context); }

private:
    OffscreenGl() = default;
    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLContext _context = EGL_NO_CONTEXT;
    EGLSurface _surface = EGL_NO_SURFACE;
};

}  // namespace Tessel::Rendering::Testing
