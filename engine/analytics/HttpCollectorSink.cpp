#include "engine/analytics/HttpCollectorSink.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#endif

#include "engine/analytics/JsonLines.h"
#include "engine/base/Log.h"

#include "engine/analytics/AnalyticsThreads.h"

namespace Engine::Analytics {

namespace {

bool HasControlCharacters(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Answers that say "not now" rather than "never": the batch is kept and tried again.
bool IsRetryable(const HttpResponse& response) {
    return response.Status == 0 || response.Status >= 500 || response.Status == 408 ||
           response.Status == 429 || response.Status < 200;
}

#if !defined(__EMSCRIPTEN__)
// The unsent file's lock: held while a run reads the file at start and while it merges its own
// events in at shutdown, so two runs of the game never write over each other's. Waits for the
// other run (which holds it for a file read or write only); without a lock file it still goes on.
class UnsentFileLock {
public:
    explicit UnsentFileLock(const std::filesystem::path& unsent) {
        std::error_code ec;
        if (unsent.has_parent_path()) std::filesystem::create_directories(unsent.parent_path(), ec);
        std::filesystem::path path = unsent;
        path += ".lock";
        _fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (_fd < 0) return;
        while (::flock(_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~UnsentFileLock() {
        if (_fd >= 0) ::close(_fd);  // closing lets go of the lock
    }
    UnsentFileLock(const UnsentFileLock&) = delete;
    UnsentFileLock& operator=(const UnsentFileLock&) = delete;

private:
    int _fd = -1;
};
#endif

}  // namespace

std::string HttpCollectorSink::EventKey(const AnalyticsEvent& event) {
    return event.RunId + '#' + std::to_string(event.Sequence);
}

HttpCollectorSink::HttpCollectorSink(HttpCollectorSinkDesc desc, std::unique_ptr<HttpTransport> transport)
    : _desc(std::move(desc)), _origin(UrlOrigin(_desc.Endpoint)), _transport(std::move(transport)) {
    _desc.QueueLimit = std::max(1, _desc.QueueLimit);
    _desc.BatchSize = std::clamp(_desc.BatchSize, 1, _desc.QueueLimit);
    _desc.InitialBackoff = std::max(_desc.InitialBackoff, std::chrono::milliseconds(1));
    _desc.MaxBackoff = std::max(_desc.MaxBackoff, _desc.InitialBackoff);

    if (!IsCollectorUrl(_desc.Endpoint)) {
        Log::Warning("analytics: collector endpoint refused: only http:// and https:// URLs are accepted");
        return;
    }
    // A line break in the token would let the setting write headers of its own.
    if (HasControlCharacters(_desc.Token)) {
        Log::Warning("analytics: collector token refused: it contains control characters");
        return;
    }
    if (!_transport) _transport = CreateDefaultHttpTransport(_desc.Transport);
    if (!_transport) {
        Log::Warning("analytics: no HTTP transport in this build; the collector is off");
        return;
    }
    _active = true;
    LoadUnsent();
#if PELLOW_ANALYTICS_THREADS
    _worker = std::thread([this] { Run(); });
#endif
}

HttpCollectorSink::~HttpCollectorSink() {
    Shutdown(std::chrono::milliseconds(0));
}

void HttpCollectorSink::Write(const AnalyticsEvent& event) {
    {
        std::lock_guard lock(_mutex);
        if (!_active || _stopping) return;
        ++_stats.Accepted;
        const int inFlightKept = _inFlightCount - _inFlightDrops;
        if (static_cast<int>(_pending.size()) + inFlightKept >= _desc.QueueLimit) {
            // The oldest may be in the request under way: they are marked and dropped only if that
            // request fails, since a collector that takes them has them anyway.
            if (inFlightKept > 0) {
                ++_inFlightDrops;
            } else {
                _pending.pop_front();
                ++_stats.Dropped;
            }
        }
        _pending.push_back(event);
    }
    _wake.notify_one();
}

HttpCollectorStats HttpCollectorSink::Stats() const {
    std::lock_guard lock(_mutex);
    HttpCollectorStats stats = _stats;
    stats.Pending = static_cast<int>(_pending.size()) + _inFlightCount - _inFlightDrops;
    return stats;
}

bool HttpCollectorSink::ShouldStop(Clock::time_point now) const {
    return _stopping && (_pending.empty() || now >= _stopDeadline);
}

HttpRequest HttpCollectorSink::StartBatch() {
    const size_t count = std::min(_pending.size(), static_cast<size_t>(_desc.BatchSize));
    _inFlight.assign(std::make_move_iterator(_pending.begin()),
                     std::make_move_iterator(_pending.begin() + static_cast<std::ptrdiff_t>(count)));
    _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(count));
    _inFlightCount = static_cast<int>(count);
    _sending = true;

    HttpRequest request;
    request.Url = _desc.Endpoint;
    request.Headers.emplace_back("Content-Type", "application/json");
    request.Headers.emplace_back("User-Agent", "pellow-analytics");
    if (!_desc.Token.empty()) request.Headers.emplace_back("Authorization", "Bearer " + _desc.Token);
    return request;
}

std::string HttpCollectorSink::BatchBody() const {
    nlohmann::json batch = nlohmann::json::array();
    for (const AnalyticsEvent& event : _inFlight)
        batch.push_back(event.ToJson());
    return batch.dump();
}

void HttpCollectorSink::FinishBatch(const HttpResponse& response, Clock::time_point now) {
    const uint64_t count = _inFlight.size();
    if (response.Succeeded()) {
        _stats.Delivered += count;
        _inFlight.clear();
        _backoff = std::chrono::milliseconds(0);
        _nextAttempt = now;
        if (_reportedOutage) Log::Info("analytics: collector ", _origin, " reachable again");
        _reportedOutage = false;
    } else if (!IsRetryable(response)) {
        _stats.Rejected += count;
        _inFlight.clear();
        _nextAttempt = now;
        if (!_reportedRejection)
            Log::Warning("analytics: collector ", _origin, " refused a batch (HTTP ", response.Status,
                         "); refused events are dropped");
        _reportedRejection = true;
    } else {
        ++_stats.FailedAttempts;
        _backoff = _backoff.count() == 0 ? _desc.InitialBackoff : std::min(_backoff * 2, _desc.MaxBackoff);
        _nextAttempt = now + _backoff;
        // Back to the head, so order survives the outage; then the bound applies to the whole queue.
        const auto kept = _inFlight.begin() + std::min<std::ptrdiff_t>(_inFlightDrops, std::ssize(_inFlight));
        _stats.Dropped += static_cast<uint64_t>(kept - _inFlight.begin());
        _pending.insert(_pending.begin(), std::make_move_iterator(kept),
                        std::make_move_iterator(_inFlight.end()));
        _inFlight.clear();
        while (_pending.size() > static_cast<size_t>(_desc.QueueLimit)) {
            _pending.pop_front();
            ++_stats.Dropped;
        }
        if (!_reportedOutage) {
            if (response.Status != 0)
                Log::Warning("analytics: collector ", _origin, " unavailable (HTTP ", response.Status,
                             "); retrying with backoff");
            else
                Log::Warning("analytics: collector ", _origin, " unavailable (", response.Error,
                             "); retrying with backoff");
        }
        _reportedOutage = true;
    }
    _inFlightCount = 0;
    _inFlightDrops = 0;
    _sending = false;
    _idle.notify_all();
}

void HttpCollectorSink::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (ShouldStop(now)) break;
        if (_pending.empty()) {
            _wake.wait(lock);
            continue;
        }
        if (now < _nextAttempt) {
            _wake.wait_until(lock, _stopping ? std::min(_nextAttempt, _stopDeadline) : _nextAttempt);
            continue;
        }
        HttpRequest request = StartBatch();
        lock.unlock();
        // _inFlight belongs to this thread until FinishBatch; the JSON is built outside the lock so
        // Write never waits for it.
        request.Body = BatchBody();
        _transport->Begin(request);
        std::optional<HttpResponse> response = _transport->Poll();
        while (!response) {  // transports that answer asynchronously even off the main thread
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            response = _transport->Poll();
        }
        lock.lock();
        FinishBatch(*response, Clock::now());
    }
    _workerDone = true;
    _idle.notify_all();
}

void HttpCollectorSink::Pump() {
#if !PELLOW_ANALYTICS_THREADS
    std::lock_guard lock(_mutex);
    if (!_active || _shutDown) return;
    const Clock::time_point now = Clock::now();
    if (_sending) {
        std::optional<HttpResponse> response = _transport->Poll();
        if (!response) return;
        FinishBatch(*response, now);
    }
    if (_stopping || _pending.empty() || now < _nextAttempt) return;
    HttpRequest request = StartBatch();
    request.Body = BatchBody();
    _transport->Begin(request);
#endif
}

bool HttpCollectorSink::Flush(std::chrono::milliseconds wait) {
    std::unique_lock lock(_mutex);
#if PELLOW_ANALYTICS_THREADS
    return _idle.wait_for(lock, wait, [this] { return _workerDone || (_pending.empty() && !_sending); }) &&
           _pending.empty() && !_sending;
#else
    (void)wait;  // no thread to wait for: Pump delivers over the next frames
    return _pending.empty() && !_sending;
#endif
}

void HttpCollectorSink::Shutdown(std::chrono::milliseconds flushWait) {
    {
        std::lock_guard lock(_mutex);
        if (_shutDown) return;
        _shutDown = true;
        _stopping = true;
        _stopDeadline = Clock::now() + flushWait;
    }
    _wake.notify_all();
    if (_worker.joinable()) {
        {
            std::unique_lock lock(_mutex);
            if (!_idle.wait_until(lock, _stopDeadline, [this] { return _workerDone; })) _transport->Cancel();
        }
        _wake.notify_all();
        _worker.join();
    }
    std::lock_guard lock(_mutex);
    const size_t left = _pending.size() + static_cast<size_t>(_inFlightCount - _inFlightDrops);
    if (_active && left > 0 && _desc.UnsentFile.empty())
        Log::Info("analytics: ", left, " events not delivered to collector ", _origin, " at shutdown");
    if (_active) SaveUnsent();
}

void HttpCollectorSink::LoadUnsent() {
#if !defined(__EMSCRIPTEN__)
    if (_desc.UnsentFile.empty()) return;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(_desc.UnsentFile, ec)) return;
    const UnsentFileLock lock(_desc.UnsentFile);
    // Only the newest fit; a damaged line (the previous run died writing it) is skipped. Every event
    // read is this run's to deliver or keep: at shutdown it is no longer another run's.
    for (const nlohmann::json& object : JsonLines::ReadObjects(_desc.UnsentFile)) {
        AnalyticsEvent event;
        if (!AnalyticsEvent::FromJson(object, event)) continue;
        _restoredKeys.insert(EventKey(event));
        if (static_cast<int>(_pending.size()) >= _desc.QueueLimit) {
            _pending.pop_front();
            ++_stats.Dropped;
        } else {
            ++_stats.Restored;
        }
        _pending.push_back(std::move(event));
    }
    if (!_pending.empty())
        Log::Info("analytics: ", _pending.size(),
                  " events an earlier run could not deliver are queued again");
#endif
}

void HttpCollectorSink::SaveUnsent() {
#if !defined(__EMSCRIPTEN__)
    if (_desc.UnsentFile.empty()) return;
    // After the worker ended nothing is in flight: a failed last batch went back to the queue.
    const UnsentFileLock lock(_desc.UnsentFile);
    // Another run of the game may have kept its own events in the file since this one started: they
    // stay, next to this run's (an event both runs read at their start is kept once).
    std::vector<AnalyticsEvent> kept;
    std::unordered_set<std::string> keys;
    for (const AnalyticsEvent& event : _pending)
        if (keys.insert(EventKey(event)).second) kept.push_back(event);
    size_t others = 0;
    for (const nlohmann::json& object : JsonLines::ReadObjects(_desc.UnsentFile)) {
        AnalyticsEvent event;
        if (!AnalyticsEvent::FromJson(object, event)) continue;
        std::string key = EventKey(event);
        if (_restoredKeys.count(key) != 0 || !keys.insert(std::move(key)).second) continue;
        kept.push_back(std::move(event));
        ++others;
    }
    // Oldest first, and the queue's bound holds for the file: the newest events are kept.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const AnalyticsEvent& a, const AnalyticsEvent& b) { return a.Time < b.Time; });
    const size_t first =
        kept.size() > static_cast<size_t>(_desc.QueueLimit) ? kept.size() - _desc.QueueLimit : 0;
    std::vector<std::string> lines;
    for (size_t i = first; i < kept.size(); ++i)
        lines.push_back(kept[i].ToJson().dump() + "\n");
    std::error_code ec;
    if (lines.empty() && !std::filesystem::exists(_desc.UnsentFile, ec)) return;
    std::string error;
    const size_t own = lines.size() > others ? lines.size() - others : 0;
    if (!JsonLines::ReplaceFile(_desc.UnsentFile, lines, error))
        Log::Warning("analytics: can't keep ", lines.size(), " undelivered events in ",
                     _desc.UnsentFile.string(), " (", error, "); they are lost");
    else if (own > 0)
        Log::Info("analytics: ", own, " events not delivered to collector ", _origin,
                  " kept for the next run");
#endif
}

}  // namespace Engine::Analytics
