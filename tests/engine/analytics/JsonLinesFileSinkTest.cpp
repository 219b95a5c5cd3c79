/*
 * Runs the file sink against real files in a per-test output folder and reads the results back as
 * text, JSON or raw bytes. Events come from one helper with fixed time, run and build, so a line's
 * exact content and length are known in advance. Failures are provoked in two ways, by a path that
 * can't be created and by a write function that runs out of room. The last test feeds hand-written
 * files to the reader that goes with the format.
 */
#include "engine/analytics/JsonLinesFileSink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/Log.h"

using namespace Engine::Analytics;
namespace fs = std::filesystem;

namespace {

// Deletes what an earlier run left but does not create the folder again. That lets the first test
// prove that the sink makes missing folders itself; tests that place files by hand create the
// folder first.
fs::path FreshSinkFolder(const std::string& name) {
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
    // Milliseconds since the Unix epoch. The odd 123 at the end shows that the fraction survives:
    // the text form is 2024-05-01T12:00:00.123Z.
    event.Time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1714564800123));
    event.RunId = "0123abcd";
    event.Build = "test";
    event.Sequence = sequence;
    return event;
}

}  // namespace

TEST(JsonLinesFileSink, AppendsOneJsonObjectPerLineInCreatedFolders) {
    const fs::path file = FreshSinkFolder("lines") / "deep" / "pellow" / "analytics.jsonl";
    {
        // The inner scope destroys this sink before the next one opens the same file, as at the
        // end of a run.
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
        // With exceptions turned off, a bad line parses to a discarded value, which is not an
        // object, so the check below can print the line that failed.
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
    const fs::path file = FreshSinkFolder("rotate") / "analytics.jsonl";
    // A line here is 126 bytes with its newline, so two fit in 300 and a third would make 378.
    // Five writes therefore go 0 and 1, then 2 and 3, then 4: the rotated file ends with 2 and 3
    // and the current one with 4.
    JsonLinesFileSink sink(file, 300);
    for (int i = 0; i < 5; ++i)
        sink.Write(MakeEvent(ProgressionStatus::Start, "Level_" + std::to_string(i), i));

    fs::path old = file;
    old += ".1";
    EXPECT_LE(fs::file_size(file), 300u);
    EXPECT_LE(fs::file_size(old), 300u);
    // The rotated file and the current one together hold the newest lines, with none lost between.
    std::vector<std::string> names;
    // The older file is read first so that the names come out in the order they were written.
    for (const fs::path& part : {old, file})
        for (const std::string& line : ReadLines(part))
            names.push_back(nlohmann::json::parse(line).at("name"));
    ASSERT_GE(names.size(), 2u);
    // The expected number starts at the count of lines rotated away: with three names left, the
    // first must be Level_2. A gap or a swap shifts a name off its number.
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], "Level_" + std::to_string(5 - names.size() + i));
}

TEST(JsonLinesFileSink, WriteErrorIsLoggedOnceThenIgnored) {
    const fs::path folder = FreshSinkFolder("error");
    fs::create_directories(folder);
    std::ofstream(folder / "blocker") << "a file where a folder should be";
    Engine::LogCapture log;
    // The parent of this path is a regular file, so neither the folder nor the log can be created,
    // whatever permissions the test runs with.
    JsonLinesFileSink sink(folder / "blocker" / "analytics.jsonl");
    for (int i = 0; i < 3; ++i)
        sink.Write(MakeEvent(ProgressionStatus::Start, "Level_0", 1));
    EXPECT_TRUE(sink.Failed());
    EXPECT_EQ(log.Count("can't write"), 1);
}

namespace {

// A disk that fills up after `room` more bytes: the write that crosses it ends short, the next fails.
long g_room = 0;
// Has the shape of ::write so that the sink can call it in its place. A plain function pointer
// carries no state, hence the global, which must be set before the sink writes.
long NearlyFullDisk(int fd, const void* data, unsigned long size) {
    if (g_room <= 0) {
        errno = ENOSPC;
        return -1;
    }
    // For example, with 189 bytes of room a 126-byte line passes whole and leaves 63; the next
    // line gets 63 bytes through, and the call after that fails with ENOSPC.
    const long n = static_cast<long>(std::min<unsigned long>(size, static_cast<unsigned long>(g_room)));
    g_room -= n;
    return static_cast<long>(::write(fd, data, static_cast<size_t>(n)));
}

// Reads in binary and keeps each newline, so a half line at the end shows up; ReadLines would
// return it like a finished one.
std::string ReadAllBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(JsonLinesFileSink, AFullDiskLeavesWholeLinesOnlyAndTheNextRunAppendsCleanly) {
    const fs::path file = FreshSinkFolder("full-disk") / "analytics.jsonl";
    const std::string oneLine = MakeEvent(ProgressionStatus::Start, "Level_0", 1).ToJson().dump() + "\n";
    Engine::LogCapture log;
    {
        // Room for one line and a half: the second line is cut short by the disk.
        g_room = static_cast<long>(oneLine.size() + oneLine.size() / 2);
        JsonLinesFileSink sink(file, JsonLinesFileSink::DefaultMaxBytes, &NearlyFullDisk);
        sink.Write(MakeEvent(ProgressionStatus::Start, "Level_0", 1));
        sink.Write(MakeEvent(ProgressionStatus::Complete, "Level_0", 2));
        sink.Write(MakeEvent(ProgressionStatus::Start, "Level_1", 3));
        EXPECT_TRUE(sink.Failed());
    }
    EXPECT_EQ(ReadAllBytes(file), oneLine) << "the half-written second line must be taken back";
    EXPECT_EQ(log.Count("can't write"), 1);
    EXPECT_TRUE(log.Contains(std::strerror(ENOSPC)));

    // A run killed mid-write (no chance to take the half line back) leaves a damaged tail: the next
    // run cuts it off instead of appending onto it.
    std::ofstream(file, std::ios::app | std::ios::binary) << R"({"status":"complete","status_co)";
    {
        JsonLinesFileSink next(file);
        next.Write(MakeEvent(ProgressionStatus::Start, "Level_5", 1));
    }
    const std::vector<std::string> lines = ReadLines(file);
    // One line survives from the first sink and one comes from the second. Had the damaged tail
    // stayed, Level_5 would be glued onto it and line two would not parse.
    ASSERT_EQ(lines.size(), 2u) << ReadAllBytes(file);
    for (const std::string& line : lines)
        EXPECT_TRUE(nlohmann::json::parse(line, nullptr, false).is_object()) << line;
    EXPECT_EQ(nlohmann::json::parse(lines[1]).at("name"), "Level_5");
}

TEST(JsonLines, ReadingSkipsDamagedLinesAndAnUnterminatedLastOne) {
    const fs::path file = FreshSinkFolder("reader") / "lines.jsonl";
    fs::create_directories(file.parent_path());
    using namespace std::string_literals;  // "..."s keeps the NUL below
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<int> Seqs;
    };
    // Seqs lists the numbers expected to survive. The line [1] is valid JSON but is left out
    // because it is not an object.
    const Case cases[] = {
        {"whole", "{\"seq\":1}\n{\"seq\":2}\n", {1, 2}},
        {"damaged last line", "{\"seq\":1}\n{\"seq\":2}\n{\"se", {1, 2}},
        // Cut right before its '\n': it parses, but nothing says it was whole.
        {"unterminated last line", "{\"seq\":1}\n{\"seq\":2}", {1}},
        {"junk and a NUL in between", "{\"seq\":1}\nnot json\n\0\n[1]\n{\"seq\":3}\n"s, {1, 3}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.Text;
        std::vector<int> seqs;
        for (const nlohmann::json& object : JsonLines::ReadObjects(file))
            seqs.push_back(object.at("seq").get<int>());
        EXPECT_EQ(seqs, c.Seqs);
    }
    // A file that does not exist reads like an empty one, so a caller needs no check beforehand.
    EXPECT_TRUE(JsonLines::ReadObjects(file.parent_path() / "missing.jsonl").empty());
}
