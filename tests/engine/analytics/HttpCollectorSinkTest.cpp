/*
 * Drives HttpCollectorSink against a loopback collector that can be told to hold its answers or
 * return a chosen status. Write queues an event, a worker posts the queue in batches, and a failed
 * batch returns to the queue to be retried after a backoff, so tests Flush before checking
 * deliveries. Event names carry an index, which lets one list comparison reveal loss, repetition
 * and reordering together. The last two tests add a file that carries undelivered events from one
 * run to the next.
 */
#include "engine/analytics/HttpCollectorSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "tests/engine/analytics/LoopbackCollector.h"

using namespace Engine::Analytics;
using Engine::Analytics::Testing::LoopbackCollector;
using namespace std::chrono_literals;

namespace {

constexpr auto FlushBound = std::chrono::milliseconds(20000);  // only a guard against a hang

// Even indexes are starts and odd ones completions. The sequence is the index plus one, so index 0
// carries sequence 1.
AnalyticsEvent MakeEvent(int index) {
    AnalyticsEvent event;
    event.Status = index % 2 == 0 ? ProgressionStatus::Start : ProgressionStatus::Complete;
    event.Name = "Level_" + std::to_string(index);
    event.RunId = "run";
    event.Build = "test";
    event.Sequence = static_cast<uint64_t>(index + 1);
    return event;
}

// Backoff of a few milliseconds lets the outage tests go through several retries quickly.
HttpCollectorSinkDesc FastRetries(const LoopbackCollector& collector) {
    HttpCollectorSinkDesc desc;
    desc.Endpoint = collector.Url();
    desc.InitialBackoff = 2ms;
    desc.MaxBackoff = 10ms;
    return desc;
}

std::vector<std::string> Names(const std::vector<nlohmann::json>& events) {
    std::vector<std::string> names;
    for (const nlohmann::json& event : events)
        names.push_back(event.at("name").get<std::string>());
    return names;
}

// Both ends are included, so LevelNames(22, 29) holds eight names.
std::vector<std::string> LevelNames(int first, int last) {
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i)
        names.push_back("Level_" + std::to_string(i));
    return names;
}

}  // namespace

TEST(HttpCollectorSink, PostsBatchesAsJsonArraysWithTheBearerToken) {
    LoopbackCollector collector;
    ASSERT_TRUE(collector.IsListening());
    Engine::LogCapture log;
    HttpCollectorSinkDesc desc = FastRetries(collector);
    desc.Token = "tok-3f9a-secret";
    desc.BatchSize = 3;
    {
        HttpCollectorSink sink(desc);
        ASSERT_TRUE(sink.IsActive());
        collector.Hold();  // the first batch waits, so the rest queue up behind it
        for (int i = 0; i < 7; ++i)
            sink.Write(MakeEvent(i));
        collector.Release();
        ASSERT_TRUE(sink.Flush(FlushBound));
        // Read inside the scope, while the sink still exists.
        EXPECT_EQ(sink.Stats().Delivered, 7u);
    }

    EXPECT_EQ(Names(collector.AcceptedEvents()), LevelNames(0, 6));
    for (const LoopbackCollector::Request& request : collector.Requests()) {
        EXPECT_EQ(request.RequestLine, "POST /v1/events HTTP/1.1");
        EXPECT_EQ(request.Headers.at("authorization"), "Bearer tok-3f9a-secret");
        EXPECT_EQ(request.Headers.at("content-type"), "application/json");
        // Only the upper bound is certain: the worker may pick up the first event before the
        // others are written, so batches can be smaller than 3.
        EXPECT_LE(nlohmann::json::parse(request.Body).size(), 3u);
    }
    const nlohmann::json first = collector.AcceptedEvents().front();
    EXPECT_EQ(first.at("status"), "start");
    EXPECT_EQ(first.at("status_code"), 1);
    EXPECT_EQ(first.at("run"), "run");
    EXPECT_EQ(first.at("build"), "test");
    EXPECT_EQ(first.at("seq"), 1);
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("tok-3f9a-secret"), std::string::npos) << line;
}

TEST(HttpCollectorSink, DeliversEveryEventOnceAndInOrderAfterAnOutage) {
    LoopbackCollector collector;
    // Set before the sink exists, so the very first attempt is already refused.
    collector.SetStatus(503);
    Engine::LogCapture log;
    HttpCollectorSinkDesc desc = FastRetries(collector);
    desc.BatchSize = 4;
    desc.Token = "outage-token-77";
    HttpCollectorSink sink(desc);
    for (int i = 0; i < 20; ++i)
        sink.Write(MakeEvent(i));

    ASSERT_TRUE(collector.WaitForRequests(4));  // several refused tries with backoff in between
    collector.SetStatus(200);
    ASSERT_TRUE(sink.Flush(FlushBound));

    // Batches refused earlier are sent again, and this exact comparison fails if a retry repeats
    // an event or lets a later one overtake it.
    EXPECT_EQ(Names(collector.AcceptedEvents()), LevelNames(0, 19));
    const HttpCollectorStats stats = sink.Stats();
    EXPECT_EQ(stats.Delivered, 20u);
    EXPECT_EQ(stats.Dropped, 0u);
    // Four requests had arrived when the status changed, but the last may not have been answered
    // by then, so only three failures are certain.
    EXPECT_GE(stats.FailedAttempts, 3u);
    // One warning for the outage and one line for the recovery, not one per attempt.
    EXPECT_EQ(log.Count("unavailable (HTTP 503)"), 1);
    EXPECT_EQ(log.Count("reachable again"), 1);
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("outage-token-77"), std::string::npos) << line;
}

TEST(HttpCollectorSink, FullQueueDropsTheOldestAndCountsThem) {
    LoopbackCollector collector;
    collector.SetStatus(503);
    HttpCollectorSinkDesc desc = FastRetries(collector);
    desc.QueueLimit = 8;
    desc.BatchSize = 4;
    HttpCollectorSink sink(desc);
    for (int i = 0; i < 30; ++i)
        sink.Write(MakeEvent(i));
    // Two more refused tries after the last write: whatever was in flight then has gone back to
    // the queue and been trimmed to the bound.
    ASSERT_TRUE(collector.WaitForRequests(collector.ArrivedCount() + 2));
    collector.SetStatus(200);
    ASSERT_TRUE(sink.Flush(FlushBound));

    // Of 30 events the newest 8 fit the limit, so Level_0 to Level_21 are the 22 dropped.
    // Delivered and dropped add up to all 30.
    EXPECT_EQ(Names(collector.AcceptedEvents()), LevelNames(22, 29));
    EXPECT_EQ(sink.Stats().Dropped, 22u);
    EXPECT_EQ(sink.Stats().Delivered, 8u);
}

TEST(HttpCollectorSink, WriteReturnsAtOnceWhileTheCollectorHangs) {
    LoopbackCollector collector;
    collector.Hold();
    HttpCollectorSinkDesc desc = FastRetries(collector);
    // Large enough for all 1001 events, so none is dropped and the final list can be complete.
    desc.QueueLimit = 2048;
    // Longer than FlushBound, so the hanging request cannot time out by itself while the producer
    // is being watched.
    desc.Transport.RequestTimeout = 60s;
    HttpCollectorSink sink(desc);
    sink.Write(MakeEvent(0));
    ASSERT_TRUE(collector.WaitForRequests(1));  // the worker is now stuck inside the request

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // Writing from a second thread turns a blocked Write into a timed-out wait that the test can
    // report, instead of a hang of the test itself.
    std::thread producer([&] {
        for (int i = 1; i <= 1000; ++i)
            sink.Write(MakeEvent(i));
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    });
    bool completedWhileHeld = false;
    {
        std::unique_lock lock(mutex);
        completedWhileHeld = finished.wait_for(lock, FlushBound, [&] { return done; });
    }
    // Taken before the release: zero answers show that the writes finished while the collector was
    // still hanging.
    const size_t answered = collector.Requests().size();
    // Must come before the join, because a Write that did wait for the collector could only finish
    // once it answers. The results are checked after the join, so no assertion can leave the test
    // with the thread still running.
    collector.Release();
    producer.join();

    EXPECT_TRUE(completedWhileHeld);
    EXPECT_EQ(answered, 0u);
    ASSERT_TRUE(sink.Flush(FlushBound));
    EXPECT_EQ(Names(collector.AcceptedEvents()), LevelNames(0, 1000));
}

TEST(HttpCollectorSink, PermanentRefusalDropsTheBatchInsteadOfRetryingForever) {
    LoopbackCollector collector;
    collector.SetStatus(400);
    HttpCollectorSink sink(FastRetries(collector));
    sink.Write(MakeEvent(0));
    // Flush succeeds although nothing was delivered: a rejected event is no longer pending.
    ASSERT_TRUE(sink.Flush(FlushBound));
    EXPECT_EQ(sink.Stats().Rejected, 1u);
    // One request in total means that status 400 was not retried, unlike the 503 of the outage
    // tests.
    EXPECT_EQ(collector.ArrivedCount(), 1u);

    // 204 counts as accepted just like 200, and the event refused before does not block the one
    // that follows.
    collector.SetStatus(204);
    sink.Write(MakeEvent(1));
    ASSERT_TRUE(sink.Flush(FlushBound));
    EXPECT_EQ(Names(collector.AcceptedEvents()), LevelNames(1, 1));
}

TEST(HttpCollectorSink, ShutdownWithTheCollectorDownEndsWithinTheFlushWait) {
    LoopbackCollector collector;
    collector.Hold();
    Engine::LogCapture log;
    HttpCollectorSinkDesc desc = FastRetries(collector);
    desc.Transport.RequestTimeout = 60s;
    HttpCollectorSink sink(desc);
    sink.Write(MakeEvent(0));
    sink.Write(MakeEvent(1));
    ASSERT_TRUE(collector.WaitForRequests(1));
    sink.Shutdown(50ms);  // must cancel the hanging request rather than wait out its time limit
    // A write after Shutdown is ignored, which is why Accepted stays at 2 below.
    sink.Write(MakeEvent(2));
    // Released only after Shutdown has returned, so an answer from the collector cannot be what
    // ended it.
    collector.Release();

    EXPECT_EQ(sink.Stats().Delivered, 0u);
    EXPECT_EQ(sink.Stats().Accepted, 2u);
    // The count covers the event in the cancelled request as well as the one still queued.
    EXPECT_TRUE(log.Contains("2 events not delivered"));
}

TEST(HttpCollectorSink, RefusesEndpointsAndTokensThatAreNotSafeToUse) {
    struct Case {
        const char* Endpoint;
        const char* Token;
        const char* Message;
    };
    // The third endpoint has no scheme at all. The last one is acceptable by itself, so it is the
    // line break in its token that must cause the refusal.
    const Case cases[] = {
        {"file:///etc/passwd", "", "only http:// and https://"},
        {"ftp://collector.example/x", "", "only http:// and https://"},
        {"collector.example/x", "", "only http:// and https://"},
        {"http://collector.example/x", "abc\r\nX-Evil: 1", "token refused"},
    };
    for (const Case& c : cases) {
        Engine::LogCapture log;
        HttpCollectorSinkDesc desc;
        desc.Endpoint = c.Endpoint;
        desc.Token = c.Token;
        HttpCollectorSink sink(desc);
        // Writing to a sink that refused its settings must be harmless and leave Accepted at 0.
        sink.Write(MakeEvent(0));
        EXPECT_FALSE(sink.IsActive()) << c.Endpoint;
        EXPECT_EQ(sink.Stats().Accepted, 0u) << c.Endpoint;
        EXPECT_TRUE(log.Contains(c.Message)) << c.Endpoint;
        // The refusal may say that the token was bad but must not repeat any of its text.
        for (const std::string& line : log.Lines())
            EXPECT_EQ(line.find("X-Evil"), std::string::npos);
    }
}

TEST(HttpCollectorSink, EventsQueuedDuringAnOutageAtExitAreSentByTheNextRun) {
    const std::filesystem::path folder = std::filesystem::path(PELLOW_TEST_OUTPUT_DIR) / "collector-unsent";
    // A kept file from an earlier test run would otherwise be restored and upset the counts.
    std::filesystem::remove_all(folder);
    const std::filesystem::path unsent = folder / "pellow" / "analytics-unsent.jsonl";
    LoopbackCollector collector;
    collector.SetStatus(503);
    HttpCollectorSinkDesc desc = FastRetries(collector);
    desc.UnsentFile = unsent;
    desc.QueueLimit = 8;  // the kept queue has the same bound: the newest 8 of the 12 survive
    Engine::LogCapture log;
    {
        HttpCollectorSink down(desc);
        for (int i = 0; i < 12; ++i)
            down.Write(MakeEvent(i));
        // Waits until the sink has really met the outage before it is shut down.
        ASSERT_TRUE(collector.WaitForRequests(2));
        // Shutdown gives up after this short wait and leaves the undelivered events in the file,
        // here Level_4 to Level_11.
        down.Shutdown(20ms);
    }
    EXPECT_TRUE(collector.AcceptedEvents().empty());
    ASSERT_TRUE(std::filesystem::exists(unsent));
    EXPECT_TRUE(log.Contains("8 events not delivered to collector"));

    // The next run: the collector is back, the kept events go first and the file goes away.
    collector.SetStatus(200);
    {
        HttpCollectorSink up(desc);
        // The file is read during construction, so the count is available before any write or
        // flush.
        EXPECT_EQ(up.Stats().Restored, 8u);
        up.Write(MakeEvent(12));
        // The eight kept events already fill the limit of 8, so Level_12 pushes out Level_4 and
        // Level_5 to Level_12 remain.
        ASSERT_TRUE(up.Flush(FlushBound));
        up.Shutdown(FlushBound);
    }
    // The queue's bound holds for the kept events and the new ones together: the oldest kept one
    // made room for Level_12.
    EXPECT_EQ(Names(collector.AcceptedEvents()), LevelNames(5, 12));
    // Once its events are delivered the file must be gone, or the following run would send them
    // again.
    EXPECT_FALSE(std::filesystem::exists(unsent));

    // A kept file whose last line was cut short still gives up its whole lines.
    std::filesystem::create_directories(unsent.parent_path());
    {
        std::ofstream file(unsent, std::ios::binary);
        // The second event is cut to 30 characters with no newline, as if writing had stopped
        // midway. Only the first line is complete JSON, so one event is restored.
        file << MakeEvent(20).ToJson().dump() << "\n" << MakeEvent(21).ToJson().dump().substr(0, 30);
    }
    HttpCollectorSink again(desc);
    EXPECT_EQ(again.Stats().Restored, 1u);
    ASSERT_TRUE(again.Flush(FlushBound));
    EXPECT_EQ(Names(collector.AcceptedEvents()).back(), "Level_20");
}

TEST(HttpCollectorSink, TwoRunsAtOnceDuringAnOutageKeepEachOthersEvents) {
    const std::filesystem::path folder = std::filesystem::path(PELLOW_TEST_OUTPUT_DIR) / "collector-two-runs";
    std::filesystem::remove_all(folder);
    LoopbackCollector collector;
    collector.SetStatus(503);
    HttpCollectorSinkDesc desc = FastRetries(collector);
    desc.UnsentFile = folder / "pellow" / "analytics-unsent.jsonl";
    // The time is set to index seconds, so events from different runs have one clear order that
    // matches the numbers in their names.
    const auto event = [](const char* run, int index) {
        AnalyticsEvent e = MakeEvent(index);
        e.RunId = run;
        e.Time = std::chrono::system_clock::time_point(std::chrono::seconds(index));
        return e;
    };
    {
        // Leaves Level_0 and Level_1 in the file for both of the following sinks to find.
        HttpCollectorSink earlier(desc);
        earlier.Write(event("earlier", 0));
        earlier.Write(event("earlier", 1));
        earlier.Shutdown(20ms);
    }
    {
        // Both start while the file holds the earlier run's two; the first to exit must not lose
        // the other's, nor the other the first's.
        HttpCollectorSink a(desc);
        HttpCollectorSink b(desc);
        // Restoring does not take the events away from the other sink: each now holds its own copy
        // of the same two.
        EXPECT_EQ(a.Stats().Restored, 2u);
        EXPECT_EQ(b.Stats().Restored, 2u);
        a.Write(event("a", 2));
        b.Write(event("b", 3));
        a.Write(event("a", 4));
        b.Write(event("b", 5));
        a.Shutdown(20ms);
        // The first sink has already saved Level_2 and Level_4, which this one never saw. Simply
        // overwriting the file with its own queue would lose them.
        b.Shutdown(20ms);
    }
    collector.SetStatus(200);
    HttpCollectorSink next(desc);
    // The two sinks held four events each, eight in all, but Level_0 and Level_1 were in both. Six
    // means that the shared ones were recognised and kept once.
    EXPECT_EQ(next.Stats().Restored, 6u);
    ASSERT_TRUE(next.Flush(FlushBound));
    EXPECT_EQ(Names(collector.AcceptedEvents()), LevelNames(0, 5)) << "each once, oldest first";
}
