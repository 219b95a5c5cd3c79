// Ends a run cleanly on SIGINT and SIGTERM, whichever host runs it.
//
// What it does: Install() puts a handler on both signals that only records which one arrived; every
// frame loop (the window, the headless frames, the autoplay bot) asks Requested() once per frame and
// stops, so the run shuts down the usual way (analytics flushed, buffers released, leaks checked).
// A second signal while that shutdown runs ends the process at once, the way the first would have
// without a handler. SDL would install handlers of its own when its video starts and turn the
// signal into an event that only the window's event loop reads; Install() tells SDL not to, so a
// headless run that draws pictures through SDL still hears the signal.
//
// Usage:
//   Engine::QuitSignal::Install();                      // first thing in main, before SDL starts
//   while (!Engine::QuitSignal::Requested()) ...;      // in the loop
//   return Engine::QuitSignal::ExitCode(0);            // 128 + signal number once one arrived
//
// Not on the web: the browser ends the page, there are no signals to hear.
#pragma once

namespace Engine {

class QuitSignal {
public:
    // Idempotent. Main thread, before any other thread or SDL starts.
    static void Install();
    static bool Requested();
    // The signal that arrived, 0 for none.
    static int Signal();
    // "SIGINT", "SIGTERM", or "" for none.
    static const char* Name();
    // `normal` when no signal arrived, else the shell's 128 + signal number.
    static int ExitCode(int normal);
    // Records a signal as the handler would; for tests.
    static void Raise(int signal);
    static void Reset();
};

}  // namespace Engine
