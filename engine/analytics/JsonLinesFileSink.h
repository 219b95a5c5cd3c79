// Analytics sink that appends one JSON object per line to a local file (on the web: to the
// browser's local storage under the file's name), so a player or developer can read what was sent.
//
// The folders are created on the first write, not before: a run that sends nothing leaves no trace.
// When the file would grow past MaxBytes it is moved to "<file>.1" (replacing an older one) and a
// new file is started. A line is in the file whole or not at all: a write that ends short (a full
// disk) is taken back, and a damaged last line left by an earlier run that died mid-write is cut off
// before this run appends. The first write error is logged once; later events are dropped silently.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/analytics/IAnalyticsSink.h"
#include "engine/analytics/JsonLines.h"

namespace Engine::Analytics {

class JsonLinesFileSink final : public IAnalyticsSink {
public:
    static constexpr uint64_t DefaultMaxBytes = 4u << 20;

    // `write` stands in for ::write (tests); null: the real one.
    explicit JsonLinesFileSink(std::filesystem::path file, uint64_t maxBytes = DefaultMaxBytes,
                               JsonLines::WriteFn write = nullptr);
    ~JsonLinesFileSink() override;
    JsonLinesFileSink(const JsonLinesFileSink&) = delete;
    JsonLinesFileSink& operator=(const JsonLinesFileSink&) = delete;

    void Write(const AnalyticsEvent& event) override;
    void Shutdown(std::chrono::milliseconds flushWait) override;

    const std::filesystem::path& File() const { return _file; }
    bool Failed() const { return _failed; }

private:
    bool Open();
    void Fail(const std::string& what);
    void Close();

    std::filesystem::path _file;
    uint64_t _maxBytes;
    // The file side; the web keeps its lines in local storage instead.
    [[maybe_unused]] JsonLines::WriteFn _write;
    int _fd = -1;
    [[maybe_unused]] uint64_t _size = 0;
    bool _failed = false;
    bool _closed = false;
};

}  // namespace Engine::Analytics
