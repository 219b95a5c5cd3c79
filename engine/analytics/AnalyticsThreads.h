// Whether the analytics client and sinks may run threads of their own: everywhere but a web build
// without pthreads, where their work is pumped from the frame instead.
#pragma once

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define PELLOW_ANALYTICS_THREADS 0
#else
#define PELLOW_ANALYTICS_THREADS 1
#endif
