/*
 * Queues progression events under `_mutex` and delivers them to the sinks from a dispatcher thread
 * or, in builds without threads, from Update, Flush and Shutdown. Both Initialize overloads meet
 * in Start, which fixes the run id, build and sinks. SendProgression fills the queue, and
 * DispatchQueued empties it with the lock released during the writes. Shutdown stops intake,
 * drains the queue and then closes the sinks; Reset builds on it to allow another Initialize.
 */
#include "engine/analytics/AnalyticsClient.h"

#include <atomic>
#include <cstdio>
#include <random>

#include "engine/analytics/HttpCollectorSink.h"
#include "engine/analytics/HttpTransport.h"
#include "engine/analytics/JsonLinesFileSink.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"

#include "engine/analytics/AnalyticsThreads.h"

namespace Engine::Analytics {

namespace {

// Atomic, so Instance() can read the pointer on one thread while another replaces it.
std::atomic<AnalyticsClient*>& InstanceOverride() {
    static std::atomic<AnalyticsClient*> client{nullptr};
    return client;
}

std::string NewRunId() {
    std::random_device device;
    std::string id;
    // Four draws of eight zero-padded hex digits make a 32-character id; `part` has room for the
    // eight and the terminator.
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        id += part;
    }
    return id;
}

}  // namespace

AnalyticsClient& AnalyticsClient::Instance() {
    if (AnalyticsClient* client = InstanceOverride().load()) return *client;
    // The log's own statics are made first so that they outlive the client, whose shutdown at exit
    // may still log.
    static const bool logReady = (Log::SetSink(Log::SetSink({})), true);
    static AnalyticsClient client;
    // Registering inside a static's initialiser makes it happen once, however often Instance() is
    // called.
    static const bool registered = (StaticResets::Register(&ResetProcessInstance), true);
    (void)logReady;
    (void)registered;
    return client;
}

void AnalyticsClient::SetInstanceForTests(AnalyticsClient* client) {
    InstanceOverride().store(client);
}

void AnalyticsClient::ResetProcessInstance() {
    // The override goes first; otherwise Instance() would answer the test's client and that one
    // would be reset.
    SetInstanceForTests(nullptr);
    Instance().Reset();
}

AnalyticsClient::~AnalyticsClient() {
    Shutdown(DefaultFlushWait);
}

void AnalyticsClient::Initialize(const AnalyticsSettings& settings) {
    {
        // An early way out that avoids building sinks for nothing. The lock is released before
        // they are built, so Start has to check again.
        std::lock_guard lock(_mutex);
        if (_initialized) return;
    }
    std::vector<std::shared_ptr<IAnalyticsSink>> sinks;
    if (settings.Consent) {
        if (settings.FileSink && !settings.LogFile.empty())
            sinks.push_back(std::make_shared<JsonLinesFileSink>(settings.LogFile));
        std::string collectorState = "off";
        if (!settings.Endpoint.empty()) {
            HttpCollectorSinkDesc desc;
            desc.Endpoint = settings.Endpoint;
            desc.Token = settings.Token;
            desc.UnsentFile = settings.UnsentFile;
            auto collector = std::make_shared<HttpCollectorSink>(std::move(desc));
            // A refused endpoint or token sends nothing, so the line must not claim a collector.
            if (collector->IsActive()) {
                collectorState = UrlOrigin(settings.Endpoint);
                sinks.push_back(std::move(collector));
            } else {
                collectorState = "off (its settings were refused)";
            }
        }
        std::string where =
            settings.FileSink && !settings.LogFile.empty() ? settings.LogFile.string() : "no log";
        Log::Info("analytics: recording to ", where, "; collector ", collectorState);
    }
    Start(settings, std::move(sinks));
}

void AnalyticsClient::Initialize(const AnalyticsSettings& settings,
                                 std::vector<std::shared_ptr<IAnalyticsSink>> sinks) {
    {
        std::lock_guard lock(_mutex);
        if (_initialized) return;
    }
    Start(settings, std::move(sinks));
}

void AnalyticsClient::Start(const AnalyticsSettings& settings,
                            std::vector<std::shared_ptr<IAnalyticsSink>> sinks) {
    std::lock_guard lock(_mutex);
    // Settles a race between two Initialize calls: the later one leaves here and its sinks are
    // discarded.
    if (_initialized) return;
    // Set before the consent check, so a run begun without consent stays off even if Initialize is
    // called again with it.
    _initialized = true;
    _runId = NewRunId();
    _build = settings.Build;
    if (!settings.Consent) {
        Log::Info("analytics: consent is off; nothing is recorded or sent");
        return;
    }
    _sinks = std::move(sinks);
    _enabled = !_sinks.empty();
#if PELLOW_ANALYTICS_THREADS
    // The thread starts while `_mutex` is held, so RunDispatcher cannot look at the state until
    // Start has returned.
    if (_enabled) _dispatcher = std::thread([this] { RunDispatcher(); });
#endif
}

void AnalyticsClient::SendProgression(ProgressionStatus status, std::string_view name) {
    // Taken before the lock, so waiting for it does not shift the event's time.
    const auto now = std::chrono::system_clock::now();
    {
        std::lock_guard lock(_mutex);
        if (!_enabled || _stopping) return;
        // Dropping the front before the push keeps the queue at 4096. Dropped events already had a
        // sequence number, so a loss shows as a gap in the delivered ones.
        if (_queue.size() >= static_cast<size_t>(QueueLimit)) {
            _queue.pop_front();
            ++_dropped;
        }
        _queue.push_back(AnalyticsEvent{
            .Status = status,
            .Name = std::string(name),
            .Time = now,
            .RunId = _runId,
            .Build = _build,
            .Sequence = ++_sequence,
        });
    }
    _wake.notify_one();
}

// Expects `lock` held and returns with it held. The swap lets senders go on queueing while the
// sinks write, and `_dispatching` tells Flush that an empty queue is not yet a delivered one.
void AnalyticsClient::DispatchQueued(std::unique_lock<std::mutex>& lock) {
    std::deque<AnalyticsEvent> batch;
    batch.swap(_queue);
    _dispatching = true;
    lock.unlock();
    for (const AnalyticsEvent& event : batch)
        for (const std::shared_ptr<IAnalyticsSink>& sink : _sinks)
            sink->Write(event);
    lock.lock();
    _dispatching = false;
    _drained.notify_all();
}

void AnalyticsClient::RunDispatcher() {
    std::unique_lock lock(_mutex);
    for (;;) {
        // The predicate covers spurious wakeups and notifications sent while the thread was busy
        // writing.
        _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
        // A stop with events still queued dispatches them first and leaves on the next pass.
        if (_queue.empty()) return;  // stopping, and everything handed over
        DispatchQueued(lock);
    }
}

void AnalyticsClient::Update() {
#if !PELLOW_ANALYTICS_THREADS
    std::unique_lock lock(_mutex);
    if (!_enabled || _shutDown) return;
    if (!_queue.empty()) DispatchQueued(lock);
    // Pump runs unlocked so that a sink's work does not hold up SendProgression.
    lock.unlock();
    for (const std::shared_ptr<IAnalyticsSink>& sink : _sinks)
        sink->Pump();
#endif
}

bool AnalyticsClient::Flush(std::chrono::milliseconds wait) {
    // One deadline serves all steps: of 2000 ms, if the first sink takes 1500, the next gets 500.
    // A sink reached too late gets 0, not a negative wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::unique_lock lock(_mutex);
    if (!_enabled) return true;
#if PELLOW_ANALYTICS_THREADS
    if (!_drained.wait_until(lock, deadline, [this] { return _queue.empty() && !_dispatching; }))
        return false;
#else
    if (!_queue.empty()) DispatchQueued(lock);
#endif
    lock.unlock();
    bool flushed = true;
    for (const std::shared_ptr<IAnalyticsSink>& sink : _sinks) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The call stands left of `&&`, so later sinks are still flushed after one has failed.
        flushed = sink->Flush(std::max(left, std::chrono::milliseconds(0))) && flushed;
    }
    return flushed;
}

void AnalyticsClient::Shutdown(std::chrono::milliseconds flushWait) {
    const auto deadline = std::chrono::steady_clock::now() + flushWait;
    {
        std::unique_lock lock(_mutex);
        // Makes a repeated call harmless, such as the destructor's after an explicit Shutdown.
        if (_shutDown || !_initialized) return;
        _shutDown = true;
        // Changed under the mutex, so the dispatcher cannot miss it between testing its predicate
        // and going to sleep.
        _stopping = true;
#if !PELLOW_ANALYTICS_THREADS
        if (_enabled && !_queue.empty()) DispatchQueued(lock);
#endif
    }
    _wake.notify_all();
    // Handing events to the sinks is quick (a file append, a queue push), so the dispatcher is
    // joined outright; the flush wait bounds the sinks' own delivery below.
    if (_dispatcher.joinable()) _dispatcher.join();
    for (const std::shared_ptr<IAnalyticsSink>& sink : _sinks) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        sink->Shutdown(std::max(left, std::chrono::milliseconds(0)));
    }
    std::lock_guard lock(_mutex);
    _enabled = false;
}

void AnalyticsClient::Reset() {
    // Joins the dispatcher before the state below is cleared; the zero wait leaves the sinks no
    // time for delivery.
    Shutdown(std::chrono::milliseconds(0));
    std::lock_guard lock(_mutex);
    _queue.clear();
    _sinks.clear();
    _runId.clear();
    _build.clear();
    _sequence = 0;
    _dropped = 0;
    // Clearing this and `_shutDown` is what lets the next Initialize and Shutdown take effect.
    _initialized = false;
    _enabled = false;
    _dispatching = false;
    _stopping = false;
    _shutDown = false;
}

bool AnalyticsClient::IsInitialized() const {
    std::lock_guard lock(_mutex);
    return _initialized;
}

bool AnalyticsClient::IsEnabled() const {
    std::lock_guard lock(_mutex);
    return _enabled;
}

std::string AnalyticsClient::RunId() const {
    std::lock_guard lock(_mutex);
    return _runId;
}

uint64_t AnalyticsClient::DroppedCount() const {
    std::lock_guard lock(_mutex);
    return _dropped;
}

}  // namespace Engine::Analytics
