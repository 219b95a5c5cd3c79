// The game's analytics client: stamps progression events with the time, the run id and the build,
// and hands them to its sinks (a JSON-lines log, an HTTP collector) off the frame loop.
//
// What it does not do: read anything back, retry on its own (the collector sink does), or ever stop
// the game: every failure is logged once and then ignored.
//
// Use:
//   auto& client = Engine::Analytics::AnalyticsClient::Instance();
//   client.Initialize(Engine::Analytics::AnalyticsSettings::Load());   // once per run
//   client.SendProgression(Engine::Analytics::ProgressionStatus::Start, "Level_0");
//   client.Update();        // once per frame: delivers on platforms without threads
//   client.Shutdown();      // at exit; bounded by the flush wait
// SendProgression takes a lock for a queue push and returns: a dispatch thread writes the sinks. The
// queue keeps at most QueueLimit events; beyond that the oldest is dropped and counted. Consent off:
// no sink is made, nothing is queued, written or sent.
//
// Tests: SetInstanceForTests points Instance() at a client of the test's own, and the second
// Initialize overload takes the sinks to use. The process-wide client is shut down and made
// initialisable again by Engine::StaticResets.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/analytics/AnalyticsEvent.h"
#include "engine/analytics/AnalyticsSettings.h"
#include "engine/analytics/IAnalyticsSink.h"

namespace Engine::Analytics {

class AnalyticsClient {
public:
    static constexpr int QueueLimit = 4096;
    static constexpr std::chrono::milliseconds DefaultFlushWait{2000};

    AnalyticsClient() = default;
    ~AnalyticsClient();  // Shutdown(DefaultFlushWait)
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    static AnalyticsClient& Instance();
    // While set, Instance() answers `client`; nullptr goes back to the process-wide client.
    static void SetInstanceForTests(AnalyticsClient* client);

    // Makes the sinks the settings ask for. The client is set up once per run: later calls do
    // nothing, so a system that initialises it cannot undo a set-up made before it.
    void Initialize(const AnalyticsSettings& settings);
    // The same with the given sinks in place of the ones the settings describe; consent still rules.
    void Initialize(const AnalyticsSettings& settings, std::vector<std::shared_ptr<IAnalyticsSink>> sinks);

    void SendProgression(ProgressionStatus status, std::string_view name);
    // Once per frame from the main thread.
    void Update();
    // Waits up to `wait` until every event sent so far has reached every sink; true when it did.
    bool Flush(std::chrono::milliseconds wait);
    // Delivers what it can within `flushWait`, then stops; SendProgression does nothing afterwards.
    void Shutdown(std::chrono::milliseconds flushWait = DefaultFlushWait);

    bool IsInitialized() const;
    bool IsEnabled() const;  // initialised with consent and at least one sink
    std::string RunId() const;
    uint64_t DroppedCount() const;

private:
    void Start(const AnalyticsSettings& settings, std::vector<std::shared_ptr<IAnalyticsSink>> sinks);
    void RunDispatcher();
    void DispatchQueued(std::unique_lock<std::mutex>& lock);
    void Reset();
    static void ResetProcessInstance();

    mutable std::mutex _mutex;
    std::condition_variable _wake;     // dispatcher: events queued, stop
    std::condition_variable _drained;  // Flush: the dispatcher handed everything to the sinks
    std::deque<AnalyticsEvent> _queue;
    std::vector<std::shared_ptr<IAnalyticsSink>> _sinks;
    std::string _runId;
    std::string _build;
    uint64_t _sequence = 0;
    uint64_t _dropped = 0;
    bool _initialized = false;
    bool _enabled = false;
    bool _dispatching = false;
    bool _stopping = false;
    bool _shutDown = false;
    std::thread _dispatcher;
};

}  // namespace Engine::Analytics
