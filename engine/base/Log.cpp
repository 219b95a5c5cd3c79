/*
 * Escapes each message, then hands it to the installed sink or, without one, prints it to stderr.
 * One mutex guards the sink and the minimum level, so threads may log while another swaps the
 * sink. LogCapture builds on SetSink: it installs a sink that stores lines under its own mutex and
 * puts the previous one back when destroyed.
 */
#include "engine/base/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace Engine {
namespace {

std::mutex& SinkMutex() {
    // Function-local statics are built on first use, so logging also works from other static
    // initialisers.
    static std::mutex mutex;
    return mutex;
}
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
LogLevel& MinimumLevel() {
    static LogLevel level = LogLevel::Info;
    return level;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
    }
    return "";
}

// Length of the valid UTF-8 sequence at text[i] that is not a C1 control, or 0.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = at(i);
    std::size_t length = 0;
    std::uint32_t min = 0;
    std::uint32_t cp = 0;
    // The lead byte fixes the length and the first payload bits. `min` is the smallest code point
    // that needs this length, used below to refuse overlong forms.
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, min = 0x80, cp = b0 & 0x1Fu;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, min = 0x800, cp = b0 & 0x0Fu;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, cp = b0 & 0x07u;
    } else {
        return 0;
    }
    if (text.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (at(i + k) & 0x3Fu);
    }
    // Refuses overlong forms (C0 80 decodes to 0, below 0x80), values past Unicode's end,
    // surrogates and C1 controls (C2 9B decodes to 0x9B).
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0x80 && cp <= 0x9F)) return 0;
    return length;
}

}  // namespace

std::string EscapeForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    static constexpr char Hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7F)) {
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t length = c >= 0x80 ? Utf8Length(text, i) : 0; length > 0) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // Escapes one byte and resumes at the next, so a broken sequence does not swallow the
            // valid text after it. Byte 0x1B becomes \x1b.
            out += "\\x";
            out += Hex[c >> 4];
            out += Hex[c & 0xF];
            ++i;
        }
    }
    return out;
}

void Log::Write(LogLevel level, std::string_view raw) {
    const std::string escaped = EscapeForTerminal(raw);
    const std::string_view message = escaped;
    Sink sink;
    {
        std::lock_guard lock(SinkMutex());
        // Copied under the lock but called after it is released, so a sink may itself use Log
        // without deadlocking on this mutex. The stderr branch prints under the lock, which keeps
        // lines whole.
        sink = CurrentSink();
        if (!sink) {
            if (level < MinimumLevel()) return;
            std::fprintf(stderr, "pellow: %s%.*s\n", Prefix(level), static_cast<int>(message.size()),
                         message.data());
            return;
        }
    }
    sink(level, message);
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(SinkMutex());
    MinimumLevel() = level;
}

LogCapture::LogCapture() {
    // The sink holds `this`, so a capture must stay at one address. Nested captures must end in
    // reverse order, since each restores the sink it found.
    _previous = Log::SetSink([this](LogLevel, std::string_view message) {
        std::lock_guard lock(_mutex);
        _lines.emplace_back(message);
    });
}

LogCapture::~LogCapture() {
    Log::SetSink(std::move(_previous));
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
}

bool LogCapture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

// Counts lines, not occurrences: a line holding the fragment twice adds one.
int LogCapture::Count(std::string_view fragment) const {
    std::lock_guard lock(_mutex);
    int count = 0;
    for (const auto& line : _lines)
        if (line.find(fragment) != std::string::npos) ++count;
    return count;
}

void LogCapture::Clear() {
    std::lock_guard lock(_mutex);
    _lines.clear();
}

}  // namespace Engine
