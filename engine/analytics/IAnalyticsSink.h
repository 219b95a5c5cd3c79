// Where analytics events go: a local file, a collector over HTTP, a test's recorder.
//
// The client calls Write from its own dispatch thread (from the main thread's Update on platforms
// without threads), never from the frame loop's code path, so a sink may do blocking I/O in Write.
// A sink that talks to the network must still return from Write at once (queue and send elsewhere).
// Sinks report their own problems through Engine::Log, once per kind of problem, and never throw.
#pragma once

#include <chrono>

#include "engine/analytics/AnalyticsEvent.h"

namespace Engine::Analytics {

class IAnalyticsSink {
public:
    virtual ~IAnalyticsSink() = default;

    virtual void Write(const AnalyticsEvent& event) = 0;
    // Waits up to `wait` for everything written so far to reach its destination; true when it did.
    virtual bool Flush(std::chrono::milliseconds wait) {
        (void)wait;
        return true;
    }
    // Called once from the main thread every frame; for sinks that cannot have a thread of their own.
    virtual void Pump() {}
    // Last chance to deliver, bounded by `flushWait`; Write does nothing afterwards.
    virtual void Shutdown(std::chrono::milliseconds flushWait) { (void)flushWait; }
};

}  // namespace Engine::Analytics
