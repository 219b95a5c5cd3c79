#include "engine/analytics/JsonLinesFileSink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/Log.h"

using namespace Engine::Analytics;
namespace fs = std::filesystem;

namespace {

fs::path FreshFolder(const std::string& name) {
    const fs::path folder = fs::path(PELLOW_TEST_OUTPUT_DIR) / "analytics-file-sink" / name;
    fs::remove_all(folder);
    return folder;
}

std::vector<std::string> ReadLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

AnalyticsEvent MakeEvent(ProgressionStatus status, std::string name, uint64_t sequence) {
    AnalyticsEvent event;
    event.Status = status;
    event.Name = std::move(name);
    event.Time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1714564800123));
    event.RunId = "0123abcd";
    event.Build = "test";
    event.Sequence = sequence;
    return event;
}

}  // namespace

TEST(JsonLinesFileSink, AppendsOneJsonObjectPerLineInCreatedFolders) {
    const fs::path file = FreshFolder("lines") / "deep" / "pellow" / "analytics.jsonl";
    {
        JsonLinesFileSink sink(file);
        sink.Write(MakeEvent(ProgressionStatus::Start, "Level_0", 1));
        sink.Write(MakeEvent(ProgressionStatus::Complete, "Level_0", 2));
    }
    {
        JsonLinesFileSink again(file);  // a second run appends instead of replacing
        again.Write(MakeEvent(ProgressionStatus::Start, "Level_1", 1));
    }
    const std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 3u);
    std::vector<nlohmann::json> events;
    for (const std::string& line : lines) {
        events.push_back(nlohmann::json::parse(line, nullptr, false));
        ASSERT_TRUE(events.back().is_object()) << line;
    }
    EXPECT_EQ(events[0], (nlohmann::json{{"status", "start"},
                                         {"status_code", 1},
                                         {"name", "Level_0"},
                                         {"time", "2024-05-01T12:00:00.123Z"},
                                         {"run", "0123abcd"},
                                         {"build", "test"},
                                         {"seq", 1}}));
    EXPECT_EQ(events[1].at("status"), "complete");
    EXPECT_EQ(events[2].at("name"), "Level_1");
}

TEST(JsonLinesFileSink, StartsAFreshFileWhenTheLimitWouldBePassed) {
    const fs::path file = FreshFolder("rotate") / "analytics.jsonl";
    JsonLinesFileSink sink(file, 300);
    for (int i = 0; i < 5; ++i)
        sink.Write(MakeEvent(ProgressionStatus::Start, "Level_" + std::to_string(i), i));

    fs::path old = file;
    old += ".1";
    EXPECT_LE(fs::file_size(file), 300u);
    EXPECT_LE(fs::file_size(old), 300u);
    // The rotated file and the current one together hold the newest lines, with none lost between.
    std::vector<std::string> names;
    for (const fs::path& part : {old, file})
        for (const std::string& line : ReadLines(part))
            names.push_back(nlohmann::json::parse(line).at("name"));
    ASSERT_GE(names.size(), 2u);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], "Level_" + std::to_string(5 - names.size() + i));
}

TEST(JsonLinesFileSink, WriteErrorIsLoggedOnceThenIgnored) {
    const fs::path folder = FreshFolder("error");
    fs::create_directories(folder);
    std::ofstream(folder / "blocker") << "a file where a folder should be";
    Engine::LogCapture log;
    JsonLinesFileSink sink(folder / "blocker" / "analytics.jsonl");
    for (int i = 0; i < 3; ++i)
        sink.Write(MakeEvent(ProgressionStatus::Start, "Level_0", 1));
    EXPECT_TRUE(sink.Failed());
    EXPECT_EQ(log.Count("can't write"), 1);
}
