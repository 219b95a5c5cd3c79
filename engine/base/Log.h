// Engine log: one line per message to stderr, with a capture hook so tests can read what was said.
//
// Usage:
//   Engine::Log::Info("loaded ", count, " prefabs");
//   Engine::LogCapture capture;            // in a test: collects lines while it lives
//   EXPECT_TRUE(capture.Contains("Can't get culling params"));
//
// Thread-safe: worker jobs may log. Messages are built with operator<< on each argument.
// Messages often quote file contents and paths, so every message is passed through
// EscapeForTerminal before it reaches a sink: control bytes, NULs and bytes that are not UTF-8 are
// shown as \xNN, so a damaged file cannot drive the terminal or hide text.
#pragma once

#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

// `text` with every byte a terminal could act on written as \xNN (and a backslash as \\): C0 and C1
// controls, DEL, NUL and bytes that do not form valid UTF-8. Tabs and line breaks are kept. Text
// that needs no escaping comes back unchanged.
std::string EscapeForTerminal(std::string_view text);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    template <typename... Args>
    static void Info(const Args&... args) {
        Write(LogLevel::Info, Join(args...));
    }
    template <typename... Args>
    static void Warning(const Args&... args) {
        Write(LogLevel::Warning, Join(args...));
    }
    template <typename... Args>
    static void Error(const Args&... args) {
        Write(LogLevel::Error, Join(args...));
    }

    static void Write(LogLevel level, std::string_view message);

    // Replaces the sink; an empty sink restores stderr. Returns the previous sink.
    static Sink SetSink(Sink sink);
    // Messages below this level are dropped (stderr only; a capture sees everything).
    static void SetMinimumLevel(LogLevel level);

private:
    template <typename... Args>
    static std::string Join(const Args&... args) {
        std::ostringstream out;
        (out << ... << args);
        return out.str();
    }
};

// Collects every log line while alive, then restores the previous sink.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    bool Contains(std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
    Log::Sink _previous;
};

}  // namespace Engine
