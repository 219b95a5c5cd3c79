// Analytics sink that POSTs events to a collector as JSON arrays, from a worker thread of its own
// (on the web without threads: from Pump on the main thread, over fetch).
//
// What it guarantees:
//   - Write only appends to a bounded queue and returns; it never waits for the network.
//   - When the queue is full the oldest event is dropped and counted (Stats().Dropped).
//   - Batches of up to BatchSize events, oldest first. While the collector is down (no answer, 5xx,
//     408, 429) the batch goes back to the head of the queue and the next try waits InitialBackoff,
//     then twice as long each time up to MaxBackoff; once the collector answers, every queued event
//     is delivered once and in order. A collector that refuses a batch for good (other 4xx) would
//     refuse it forever, so that batch is dropped and counted (Stats().Rejected).
//   - The token goes out only as "Authorization: Bearer <token>" and is never logged. A collector
//     may still see a batch twice if its answer was lost: events carry a run id and a sequence
//     number to de-duplicate on.
//   - Shutdown keeps delivering for at most the flush wait, then cancels the request in flight.
//   - With an UnsentFile, what is still queued at shutdown (during an outage) is kept there, at most
//     QueueLimit events, and the next run's sink sends it first. The file stays until this run's
//     shutdown rewrites it, so a run that is killed sends it again next time rather than losing it.
//     Several runs at once share the file: a lock file beside it orders their reads and writes, and a
//     run's shutdown keeps what the others stored there since it started.
// Problems are logged once per outage (with the collector's origin only, never the full URL).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/analytics/HttpTransport.h"
#include "engine/analytics/IAnalyticsSink.h"

namespace Engine::Analytics {

// Defaults: QueueLimit 1024 events, BatchSize 50 (at most QueueLimit), InitialBackoff 1 s,
// MaxBackoff 60 s, the transport's default time limits.
struct HttpCollectorSinkDesc {
    std::string Endpoint;
    std::string Token;                 // empty: no Authorization header
    std::filesystem::path UnsentFile;  // empty: events undelivered at shutdown are lost
    int QueueLimit = 1024;
    int BatchSize = 50;
    std::chrono::milliseconds InitialBackoff{1000};
    std::chrono::milliseconds MaxBackoff{60000};
    HttpTransportDesc Transport;
};

struct HttpCollectorStats {
    uint64_t Accepted = 0;   // events given to Write
    uint64_t Delivered = 0;  // events in batches the collector took (2xx)
    uint64_t Dropped = 0;    // events pushed out of the full queue
    uint64_t Rejected = 0;   // events in batches the collector refused for good
    uint64_t Restored = 0;   // events an earlier run left unsent, queued again at start
    uint64_t FailedAttempts = 0;
    int Pending = 0;  // queued or in flight
};

class HttpCollectorSink final : public IAnalyticsSink {
public:
    // A refused endpoint or token (logged) leaves the sink inactive: Write then does nothing.
    // `transport` null: the platform's default transport.
    explicit HttpCollectorSink(HttpCollectorSinkDesc desc,
                               std::unique_ptr<HttpTransport> transport = nullptr);
    ~HttpCollectorSink() override;
    HttpCollectorSink(const HttpCollectorSink&) = delete;
    HttpCollectorSink& operator=(const HttpCollectorSink&) = delete;

    void Write(const AnalyticsEvent& event) override;
    bool Flush(std::chrono::milliseconds wait) override;
    void Pump() override;
    void Shutdown(std::chrono::milliseconds flushWait) override;

    bool IsActive() const { return _active; }
    HttpCollectorStats Stats() const;

private:
    using Clock = std::chrono::steady_clock;

    void Run();
    bool ShouldStop(Clock::time_point now) const;
    HttpRequest StartBatch();
    void FinishBatch(const HttpResponse& response, Clock::time_point now);
    std::string BatchBody() const;
    void LoadUnsent();
    void SaveUnsent();
    static std::string EventKey(const AnalyticsEvent& event);

    HttpCollectorSinkDesc _desc;
    std::string _origin;  // the loggable part of the endpoint
    std::unique_ptr<HttpTransport> _transport;
    bool _active = false;

    mutable std::mutex _mutex;
    std::condition_variable _wake;  // worker: new events, stop
    std::condition_variable _idle;  // Flush and Shutdown: a batch finished, the worker ended
    std::deque<AnalyticsEvent> _pending;
    std::unordered_set<std::string> _restoredKeys;  // events this run took from the unsent file
    std::vector<AnalyticsEvent> _inFlight;          // touched by the sending side only while _sending
    int _inFlightCount = 0;
    int _inFlightDrops = 0;  // oldest in-flight events pushed out by newer ones while the request runs
    bool _sending = false;
    HttpCollectorStats _stats;
    Clock::time_point _nextAttempt{};
    std::chrono::milliseconds _backoff{0};
    bool _stopping = false;
    bool _workerDone = false;
    bool _shutDown = false;
    Clock::time_point _stopDeadline{};
    bool _reportedOutage = false;
    bool _reportedRejection = false;
    std::thread _worker;
};

}  // namespace Engine::Analytics
