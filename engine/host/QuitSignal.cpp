#include "engine/host/QuitSignal.h"

#include <csignal>
#include <cstdlib>

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#include <signal.h>
#endif

namespace Engine {
namespace {

volatile std::sig_atomic_t s_signal = 0;

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
void OnSignal(int signal) {
    if (s_signal != 0) {
        // The clean shutdown is taking too long for whoever sent the second one.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    s_signal = signal;
}
#endif

}  // namespace

void QuitSignal::Install() {
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
    // Read by SDL_Init; the variable form also reaches an SDL started by a library.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

bool QuitSignal::Requested() {
    return s_signal != 0;
}

int QuitSignal::Signal() {
    return s_signal;
}

const char* QuitSignal::Name() {
    switch (s_signal) {
        case 0:
            return "";
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "a signal";
    }
}

int QuitSignal::ExitCode(int normal) {
    return s_signal != 0 ? 128 + s_signal : normal;
}

void QuitSignal::Raise(int signal) {
    s_signal = signal;
}

void QuitSignal::Reset() {
    s_signal = 0;
}

}  // namespace Engine
