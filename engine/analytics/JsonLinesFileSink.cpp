#include "engine/analytics/JsonLinesFileSink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/base/Log.h"

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>
#endif

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>

// Appends a line to a local-storage entry and keeps the entry under maxChars by dropping whole
// lines from its front. Storage can be full or disabled (private browsing): that reports 0.
EM_JS(int, pellow_storage_append, (const char* key, const char* line, int maxChars), {
    try {
        var k = UTF8ToString(key);
        var text = (localStorage.getItem(k) || "") + UTF8ToString(line) + "\n";
        if (text.length > maxChars) {
            var cut = text.indexOf("\n", text.length - maxChars);
            text = cut >= 0 ? text.substring(cut + 1) : "";
        }
        localStorage.setItem(k, text);
        return 1;
    } catch (e) {
        return 0;
    }
});
#endif

namespace Engine::Analytics {

JsonLinesFileSink::JsonLinesFileSink(std::filesystem::path file, uint64_t maxBytes, JsonLines::WriteFn write)
    : _file(std::move(file)), _maxBytes(maxBytes), _write(write) {}

JsonLinesFileSink::~JsonLinesFileSink() {
    Close();
}

void JsonLinesFileSink::Fail(const std::string& what) {
    _failed = true;
    Close();
    Log::Warning("analytics: can't write ", _file.string(), " (", what,
                 "); the analytics log is off for this run");
}

void JsonLinesFileSink::Close() {
#if !defined(__EMSCRIPTEN__)
    if (_fd >= 0) ::close(_fd);
#endif
    _fd = -1;
}

bool JsonLinesFileSink::Open() {
    std::error_code error;
    if (_file.has_parent_path()) {
        std::filesystem::create_directories(_file.parent_path(), error);
        if (error) {
            Fail(error.message());
            return false;
        }
    }
#if !defined(__EMSCRIPTEN__)
    _fd = ::open(_file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (_fd < 0) {
        Fail(std::strerror(errno));
        return false;
    }
    const int64_t size = JsonLines::RepairTail(_fd);
    if (size < 0) {
        Fail(std::string("could not repair its last line: ") + std::strerror(errno));
        return false;
    }
    _size = static_cast<uint64_t>(size);
#endif
    return true;
}

void JsonLinesFileSink::Write(const AnalyticsEvent& event) {
    if (_failed || _closed) return;
    std::string line = event.ToJson().dump();
#if defined(__EMSCRIPTEN__)
    const int maxChars = static_cast<int>(std::min<uint64_t>(_maxBytes, 1u << 30));
    if (!pellow_storage_append(_file.c_str(), line.c_str(), maxChars))
        Fail("local storage refused the entry");
#else
    line.push_back('\n');
    if (_fd < 0 && !Open()) return;
    if (_size > 0 && _size + line.size() > _maxBytes) {
        // Rotate rather than truncate, so the newest history survives next to the fresh file.
        Close();
        std::filesystem::path old = _file;
        old += ".1";
        std::error_code error;
        std::filesystem::rename(_file, old, error);
        if (error) {
            Fail(error.message());
            return;
        }
        if (!Open()) return;
    }
    // Unbuffered, one line per write: the process may be killed at any time, and a half-written
    // record is worse than a lost one.
    std::string error;
    if (!JsonLines::AppendLine(_fd, _size, line, error, _write)) {
        Fail(error);
        return;
    }
    _size += line.size();
#endif
}

void JsonLinesFileSink::Shutdown(std::chrono::milliseconds) {
    _closed = true;
    Close();
}

}  // namespace Engine::Analytics
