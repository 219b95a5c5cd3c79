/*
 * Runs AnalyticsClient from Initialize to Shutdown against a real log file, a loopback HTTP
 * collector and a recording sink. Events pass from the caller through a bounded queue to a
 * dispatcher, which hands them to the sinks, so a test has to Flush before it looks at what
 * arrived. The cases cover agreement between file and collector, consent, overflow behind a stuck
 * sink, and what the start line says. Tokens must reach the collector's request header but neither
 * the log nor the event file.
 */
#include "engine/analytics/AnalyticsClient.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "tests/engine/analytics/LoopbackCollector.h"

using namespace Engine::Analytics;
using Engine::Analytics::Testing::LoopbackCollector;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr auto Bound = std::chrono::milliseconds(20000);  // only a guard against a hang

// Clears what an earlier run left but does not create the folder. The consent test depends on
// that, as it checks that nobody made it.
fs::path FreshFolder(const std::string& name) {
    const fs::path folder = fs::path(PELLOW_TEST_OUTPUT_DIR) / "analytics-client" / name;
    fs::remove_all(folder);
    return folder;
}

// A file that cannot be opened yields an empty string, so a missing log shows up as zero events in
// the caller's count.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Records what it is given; can make Write wait, like a sink stuck on a slow disk.
class RecordingSink final : public IAnalyticsSink {
public:
    // Announces its arrival before it waits, so a test can tell that the dispatcher is inside. The
    // wait gives up the mutex, which lets Release take it, and the event is recorded only once the
    // sink is no longer held.
    void Write(const AnalyticsEvent& event) override {
        std::unique_lock lock(_mutex);
        _entered = true;
        _changed.notify_all();
        _changed.wait(lock, [this] { return !_held; });
        Events.push_back(event);
    }
    // Has to be called before the event it should catch, because a Write that has already passed
    // its wait is not stopped.
    void Hold() {
        std::lock_guard lock(_mutex);
        _held = true;
    }
    void Release() {
        std::lock_guard lock(_mutex);
        _held = false;
        _changed.notify_all();
    }
    // _entered is never cleared, so this reports the first Write only. It returns false if none
    // arrives within the bound.
    bool WaitUntilEntered() {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, Bound, [this] { return _entered; });
    }
    // Tests read this without the mutex, so they do it only after a Flush with no further sends,
    // or after Shutdown.
    std::vector<AnalyticsEvent> Events;

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _held = false;
    bool _entered = false;
};

}  // namespace

TEST(AnalyticsClient, SendsToTheLogFileAndTheCollectorWithoutLeakingTheToken) {
    LoopbackCollector collector;
    const fs::path folder = FreshFolder("both");
    AnalyticsSettings settings;
    settings.LogFile = folder / "pellow" / "analytics.jsonl";
    settings.Endpoint = collector.Url();
    settings.Token = "client-token-5d1e";
    settings.Build = "1.2.3";
    // Capture starts before the client exists, so lines logged during Initialize are searched for
    // the token too.
    Engine::LogCapture log;
    std::string runId;
    {
        AnalyticsClient client;
        client.Initialize(settings);
        ASSERT_TRUE(client.IsEnabled());
        runId = client.RunId();
        client.SendProgression(ProgressionStatus::Start, "Level_0");
        client.SendProgression(ProgressionStatus::Complete, "Level_0");
        client.SendProgression(ProgressionStatus::Start, "Level_1");
        client.Initialize(AnalyticsSettings{});  // set up once per run: this changes nothing
        EXPECT_EQ(client.RunId(), runId);
        // Sending only queues the events; without this wait the file and the collector could still
        // be short of some.
        ASSERT_TRUE(client.Flush(Bound));
        client.Shutdown();
    }

    EXPECT_EQ(runId.size(), 32u);
    std::vector<nlohmann::json> fromFile;
    // The log holds one JSON object per line, so each line is parsed alone and a damaged one fails
    // the test.
    std::istringstream lines(ReadAll(settings.LogFile));
    for (std::string line; std::getline(lines, line);)
        fromFile.push_back(nlohmann::json::parse(line));
    const std::vector<nlohmann::json> fromCollector = collector.AcceptedEvents();
    ASSERT_EQ(fromFile.size(), 3u);
    // Comparing parsed values checks content and order in both destinations at once, without
    // depending on how the text is laid out.
    EXPECT_EQ(fromCollector, fromFile);
    const char* expected[][2] = {{"start", "Level_0"}, {"complete", "Level_0"}, {"start", "Level_1"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fromFile[i].at("status"), expected[i][0]);
        EXPECT_EQ(fromFile[i].at("name"), expected[i][1]);
        // Sequence numbers start at 1, so index 0 carries 1.
        EXPECT_EQ(fromFile[i].at("seq"), i + 1);
        EXPECT_EQ(fromFile[i].at("run"), runId);
        EXPECT_EQ(fromFile[i].at("build"), "1.2.3");
    }
    EXPECT_EQ(collector.Requests().at(0).Headers.at("authorization"), "Bearer client-token-5d1e");
    EXPECT_EQ(ReadAll(settings.LogFile).find("client-token-5d1e"), std::string::npos);
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("client-token-5d1e"), std::string::npos) << line;
}

TEST(AnalyticsClient, ConsentOffWritesAndSendsNothing) {
    LoopbackCollector collector;
    const fs::path folder = FreshFolder("no-consent");
    AnalyticsSettings settings;
    settings.Consent = false;
    settings.LogFile = folder / "pellow" / "analytics.jsonl";
    settings.Endpoint = collector.Url();
    auto recorder = std::make_shared<RecordingSink>();
    {
        // Consent is tried against both ways of getting sinks: one client builds its own from the
        // settings, the other is handed a recorder. Neither may use them.
        AnalyticsClient fromSettings;
        fromSettings.Initialize(settings);
        AnalyticsClient withSinks;
        withSinks.Initialize(settings, {recorder});
        for (AnalyticsClient* client : {&fromSettings, &withSinks}) {
            EXPECT_FALSE(client->IsEnabled());
            client->SendProgression(ProgressionStatus::Start, "Level_0");
            // A disabled client has nothing pending, so Flush reports success.
            EXPECT_TRUE(client->Flush(Bound));
            client->Shutdown();
        }
    }
    EXPECT_FALSE(fs::exists(folder)) << "not even the folder is made";
    EXPECT_EQ(collector.ArrivedCount(), 0u);
    EXPECT_TRUE(recorder->Events.empty());
}

TEST(AnalyticsClient, SendingNeverWaitsForASlowSinkAndTheQueueKeepsTheNewest) {
    auto sink = std::make_shared<RecordingSink>();
    sink->Hold();
    AnalyticsClient client;
    AnalyticsSettings settings;
    client.Initialize(settings, {sink});
    // The dispatcher takes this event out of the queue and holds it in the sink, so it uses none
    // of the queue's room in the count below.
    client.SendProgression(ProgressionStatus::Start, "Level_0");
    ASSERT_TRUE(sink->WaitUntilEntered());  // the dispatcher is stuck in the sink from here on

    constexpr int Extra = 10;
    // Sends ten events more than the queue holds while the sink is stuck. Release comes only after
    // the loop, so a send that waited for the sink would never get there.
    for (int i = 1; i <= AnalyticsClient::QueueLimit + Extra; ++i)
        client.SendProgression(ProgressionStatus::Start, "Level_" + std::to_string(i));
    EXPECT_EQ(client.DroppedCount(), static_cast<uint64_t>(Extra));
    sink->Release();
    ASSERT_TRUE(client.Flush(Bound));

    ASSERT_EQ(sink->Events.size(), static_cast<size_t>(AnalyticsClient::QueueLimit + 1));
    EXPECT_EQ(sink->Events[0].Name, "Level_0");
    // Level_1 to Level_10 were dropped as the oldest, so Level_11 follows the Level_0 that was
    // already in the sink. That makes QueueLimit + 1 events in all.
    EXPECT_EQ(sink->Events[1].Name, "Level_" + std::to_string(Extra + 1));
    EXPECT_EQ(sink->Events.back().Name, "Level_" + std::to_string(AnalyticsClient::QueueLimit + Extra));
}

TEST(AnalyticsClient, TheStartLineNamesTheCollectorOnlyWhenItsSettingsWereAccepted) {
    LoopbackCollector collector;
    struct Case {
        const char* Name;
        std::string Endpoint, Token;
        bool Named;
    };
    // The refused token holds a line break, which would end the header it is sent in. The refused
    // endpoint has a scheme other than HTTP.
    const Case cases[] = {
        {"accepted", collector.Url(), "fine-token", true},
        {"token refused", collector.Url(), "bad\r\ntoken", false},
        {"endpoint refused", "ftp://127.0.0.1/v1/events", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        AnalyticsSettings settings;
        // With the file sink off the collector is the only destination, so IsEnabled depends on
        // its settings alone.
        settings.FileSink = false;
        settings.Endpoint = c.Endpoint;
        settings.Token = c.Token;
        Engine::LogCapture log;
        AnalyticsClient client;
        client.Initialize(settings);
        std::string startLine;
        for (const std::string& line : log.Lines())
            if (line.find("analytics: recording to") != std::string::npos) startLine = line;
        // Without this check a missing start line would pass the first comparison in the refused
        // cases, as nothing is found in an empty string.
        ASSERT_FALSE(startLine.empty());
        EXPECT_EQ(startLine.find("127.0.0.1") != std::string::npos, c.Named) << startLine;
        EXPECT_EQ(startLine.find("collector off") != std::string::npos, !c.Named) << startLine;
        EXPECT_EQ(client.IsEnabled(), c.Named);
        // No event was sent, so there is nothing worth waiting for.
        client.Shutdown(0ms);
    }
}
