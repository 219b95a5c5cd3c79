// The one place that includes the OpenGL ES 3.0 API: libepoxy on desktop, the system GLES3 header
// under Emscripten (WebGL2). Only the GL device and the GL context include this header, and they keep
// to the GLES 3.0 subset so the web build shares them unchanged.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
