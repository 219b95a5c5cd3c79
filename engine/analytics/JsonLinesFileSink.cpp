#include "engine/analytics/JsonLinesFileSink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/base/Log.h"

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

JsonLinesFileSink::JsonLinesFileSink(std::filesystem::path file, uint64_t maxBytes)
    : _file(std::move(file)), _maxBytes(maxBytes) {}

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
    if (_stream) std::fclose(_stream);
    _stream = nullptr;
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
    _stream = std::fopen(_file.c_str(), "ab");
    if (!_stream) {
        Fail(std::strerror(errno));
        return false;
    }
    const auto size = std::filesystem::file_size(_file, error);
    _size = error ? 0 : static_cast<uint64_t>(size);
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
    if (!_stream && !Open()) return;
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
    // Flushed per line: the process may be killed at any time and a half-written record is worse
    // than a lost one.
    if (std::fwrite(line.data(), 1, line.size(), _stream) != line.size() || std::fflush(_stream) != 0) {
        Fail(std::strerror(errno));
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
