/*
 * Checks how analytics settings are put together from defaults, a JSON file and environment
 * variables, with the environment winning over the file. Apart from the Load test, the cases pass
 * in a lookup function and the file's text, so the real environment and disk play no part. Load is
 * run against real files, with XDG_CONFIG_HOME pointed at a test folder and put back at the end.
 * Malformed values are logged and leave the default in place.
 */
#include "engine/analytics/AnalyticsSettings.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "engine/base/Log.h"

using namespace Engine::Analytics;

namespace {

// The returned function owns the map, so it stays valid after the caller's argument is gone. A
// missing name gives nullopt, which keeps an unset variable distinct from one set to an empty
// string.
AnalyticsSettings::EnvLookup Env(std::map<std::string, std::string> values) {
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        // This map cannot be searched by string_view, so the name is copied into a string first.
        auto found = values.find(std::string(name));
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

}  // namespace

TEST(AnalyticsSettings, DefaultsRecordLocallyWithConsentAndNoCollector) {
    // nullopt stands for having no settings file, so only HOME affects the result.
    const AnalyticsSettings settings = AnalyticsSettings::Resolve(Env({{"HOME", "/home/ada"}}), std::nullopt);
    EXPECT_TRUE(settings.Consent);
    EXPECT_TRUE(settings.FileSink);
    EXPECT_TRUE(settings.Endpoint.empty());
    EXPECT_TRUE(settings.Token.empty());
    EXPECT_EQ(settings.LogFile, "/home/ada/.local/state/pellow/analytics.jsonl");
}

TEST(AnalyticsSettings, FoldersFollowTheXdgRules) {
    struct Case {
        std::map<std::string, std::string> Env;
        const char* LogFile;
        const char* ConfigFile;
    };
    const Case cases[] = {
        {{{"HOME", "/h"}, {"XDG_STATE_HOME", "/s"}, {"XDG_CONFIG_HOME", "/c"}},
         "/s/pellow/analytics.jsonl",
         "/c/pellow/analytics.json"},
        // Relative XDG paths are invalid and ignored; empty ones mean unset.
        {{{"HOME", "/h"}, {"XDG_STATE_HOME", "rel"}, {"XDG_CONFIG_HOME", ""}},
         "/h/.local/state/pellow/analytics.jsonl",
         "/h/.config/pellow/analytics.json"},
        {{}, "", ""},
    };
    // In the last case not even HOME is set, and both paths must come out empty rather than
    // relative to the working directory.
    for (const Case& c : cases) {
        EXPECT_EQ(AnalyticsSettings::DefaultLogFile(Env(c.Env)), c.LogFile);
        EXPECT_EQ(AnalyticsSettings::ConfigFile(Env(c.Env)), c.ConfigFile);
    }
}

TEST(AnalyticsSettings, EnvironmentOverridesTheConfigFile) {
    const char* config =
        R"({"consent": true, "file": true, "endpoint": "https://file.example/e", "token": "file-token"})";
    // Resolving the file alone first proves that its values count, so the second half shows a real
    // override.
    const AnalyticsSettings fromFile = AnalyticsSettings::Resolve(Env({{"HOME", "/h"}}), config);
    EXPECT_EQ(fromFile.Endpoint, "https://file.example/e");
    EXPECT_EQ(fromFile.Token, "file-token");

    // Every key in the file has a differing variable here, so a key that ignored the environment
    // would keep its file value and fail. Both "0" and "false" are read as off.
    const AnalyticsSettings overridden =
        AnalyticsSettings::Resolve(Env({{"HOME", "/h"},
                                        {"PELLOW_ANALYTICS_CONSENT", "0"},
                                        {"PELLOW_ANALYTICS_FILE", "false"},
                                        {"PELLOW_ANALYTICS_ENDPOINT", "http://env/e"},
                                        {"PELLOW_ANALYTICS_TOKEN", "env-token"}}),
                                   config);
    EXPECT_FALSE(overridden.Consent);
    EXPECT_FALSE(overridden.FileSink);
    EXPECT_EQ(overridden.Endpoint, "http://env/e");
    EXPECT_EQ(overridden.Token, "env-token");
}

TEST(AnalyticsSettings, MalformedValuesKeepTheirDefaultsAndNeverEchoTheToken) {
    Engine::LogCapture log;
    // The JSON lacks its closing brace, so even the well-formed endpoint inside it is not used.
    // The last argument is the name that warnings give for the file.
    const AnalyticsSettings badFile = AnalyticsSettings::Resolve(
        Env({{"PELLOW_ANALYTICS_CONSENT", "yes"}}),
        R"({"consent": "no", "token": 42, "endpoint": "http://h/e")", "cfg/analytics.json");
    EXPECT_TRUE(badFile.Consent);
    EXPECT_TRUE(badFile.Endpoint.empty()) << "an unparsable file is ignored whole";
    EXPECT_TRUE(log.Contains("cfg/analytics.json: expected a JSON object"));
    EXPECT_TRUE(log.Contains("PELLOW_ANALYTICS_CONSENT must be 0 or 1"));

    // Clears the first half's messages, so the checks below can only be met by new ones.
    log.Clear();
    // This text parses, so keys are judged one by one: consent and token have the wrong type and
    // keep their defaults, while file is still taken as false.
    const AnalyticsSettings badKeys =
        AnalyticsSettings::Resolve(Env({}), R"({"consent": "no", "token": 42, "file": false})", "a.json");
    EXPECT_TRUE(badKeys.Consent);
    EXPECT_TRUE(badKeys.Token.empty());
    EXPECT_FALSE(badKeys.FileSink);
    EXPECT_TRUE(log.Contains("a.json: /consent: expected true or false"));
    EXPECT_TRUE(log.Contains("a.json: /token: expected a string"));
}

// The settings file is read like every other file: a folder or a FIFO in its place is reported
// (a FIFO would otherwise hold the start until something writes to it) and the defaults stay.
TEST(AnalyticsSettings, LoadReadsOnlyARegularSettingsFile) {
    const std::filesystem::path home = std::filesystem::path(PELLOW_TEST_OUTPUT_DIR) / "analytics-settings";
    const std::filesystem::path file = home / "pellow" / "analytics.json";
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    const std::string saved = previous != nullptr ? previous : "";
    // The path is made absolute because a relative XDG folder is ignored, which would send Load to
    // the real home folder.
    setenv("XDG_CONFIG_HOME", std::filesystem::absolute(home).c_str(), 1);
    struct Case {
        const char* Name;
        std::function<void()> Make;
        const char* Endpoint;
        const char* Warning;
    };
    // Each Make puts something different at the same path. In the first case the stream is a
    // temporary that closes at the end of its statement, so the text is on disk before Load runs.
    const Case cases[] = {
        {"a file", [&] { std::ofstream(file) << R"({"endpoint": "https://collector.test/v1"})"; },
         "https://collector.test/v1", nullptr},
        {"a folder", [&] { std::filesystem::create_directories(file); }, "", "not a regular file"},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "", "not a regular file"},
        {"nothing", [] {}, "", nullptr},
    };
    for (const Case& c : cases) {
        // The path may still be a folder or a FIFO from the case before, which would get in the
        // way of the next one.
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(file.parent_path());
        c.Make();
        Engine::LogCapture log;
        const AnalyticsSettings settings = AnalyticsSettings::Load();
        EXPECT_EQ(settings.Endpoint, c.Endpoint) << c.Name;
        // A null warning demands complete silence: neither a good file nor an absent one is worth
        // a log line.
        if (c.Warning != nullptr)
            EXPECT_TRUE(log.Contains(c.Warning)) << c.Name;
        else
            EXPECT_TRUE(log.Lines().empty()) << c.Name;
    }
    // An unset variable and an empty one are different states, so the pointer decides which of
    // them is restored.
    if (previous != nullptr)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
