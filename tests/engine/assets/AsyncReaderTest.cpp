/*
 * Drives file reads that run on I/O threads, or on the calling thread when there are none, from
 * start through waiting, canceling and disposal. A read is started with a canonical path and a
 * list of commands, each naming a destination, an offset and a size, and is then followed through
 * its handle. The reader is static state, so tests pick a thread count with Init where it matters.
 * ReadGate records what was served and can hold a file's read at a known point. Buffers belong to
 * the test and must outlive the read, so each started read is disposed before its test ends.
 */
#include "engine/assets/AsyncReader.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "tests/engine/assets/AssetFolder.h"
#include "tests/engine/assets/ReadGate.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Gives byte i the value (i * 7 + 3) mod 256: 3, 10, 17 and so on. As 7 is odd, no value repeats
// within 256 bytes, so data read from a wrong offset cannot pass for the right data in the 64-byte
// file.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xff);
    return bytes;
}

struct AsyncReaderTest : testing::Test {
    Testing::AssetFolder folder;
    const std::string data = Pattern(64);

    void SetUp() override {
        folder.WriteAsset("data.bin", data);
        folder.WriteAsset("other.bin", "other");
        folder.Write(folder.Outside() / "secret.txt", "outside");
        fs::create_directory_symlink(folder.Outside(), folder.Root() / "out");
        fs::create_symlink(folder.Outside() / "secret.txt", folder.Root() / "secret.bin");
    }
    // A handle that a test forgets to dispose shows up here as a live read.
    void TearDown() override { EXPECT_EQ(AsyncReader::LiveReads(), 0); }

    // Canonicalises the root and not the whole path, so it also works for a file that does not
    // exist, such as missing.bin.
    fs::path File(const std::string& name) const { return fs::canonical(folder.Root()) / name; }
};

TEST_F(AsyncReaderTest, ServesEveryCommandOnThreadsOrWhenPolled) {
    for (const int threads : {2, 0}) {
        SCOPED_TRACE(threads);
        AsyncReader::Init(threads);
        Testing::ReadGate gate;
        std::array<char, 10> head{};
        std::array<char, 14> tail{};
        // Covers bytes 4 to 13, an empty command, and bytes 50 to 63, which end exactly at the
        // file's 64 bytes. The null destination is accepted because its size is 0; with size 1 it
        // is malformed, as a later test checks.
        const ReadCommand commands[] = {{head.data(), 4, 10}, {nullptr, 40, 0}, {tail.data(), 50, 14}};
        ReadHandle read = AsyncReader::Read(File("data.bin"), commands);
        ASSERT_TRUE(read.IsValid());
        if (threads == 0) {
            // Nothing runs in the background: the poll itself serves the read.
            EXPECT_TRUE(gate.Served().empty());
            EXPECT_EQ(read.Status(), ReadStatus::Complete);
        } else {
            EXPECT_EQ(read.Wait(), ReadStatus::Complete);
        }
        // The gate counts commands, not reads, and the empty one counts as well.
        EXPECT_EQ(gate.Served().size(), 3u);
        EXPECT_EQ(std::string(head.data(), head.size()), data.substr(4, 10));
        EXPECT_EQ(std::string(tail.data(), tail.size()), data.substr(50, 14));
        EXPECT_EQ(read.Error(), "");
        read.Dispose();
        EXPECT_FALSE(read.IsValid());
        // Dispose also resets the handle it is called on, which then equals a default one.
        EXPECT_EQ(read, ReadHandle{});
    }

    // Zero threads: a pump serves the waiting reads in start order.
    AsyncReader::Init(0);
    Testing::ReadGate gate;
    char a[5] = {}, b[5] = {};
    // The command array is a temporary that is gone before Pump runs, so a waiting read must not
    // depend on it. The destination has to stay alive.
    ReadHandle first = AsyncReader::Read(File("other.bin"), std::array{ReadCommand{a, 0, 5}});
    ReadHandle second = AsyncReader::Read(File("data.bin"), std::array{ReadCommand{b, 0, 5}});
    // Pump comes before the Status calls because, with zero threads, asking for a status would
    // itself serve the read. It returns the number of reads it served, hence 0 once the queue is
    // empty.
    EXPECT_EQ(AsyncReader::Pump(), 2);
    EXPECT_EQ(gate.Served(), (std::vector<std::string>{"other.bin", "data.bin"}));
    EXPECT_EQ(std::string(a, 5), "other");
    EXPECT_EQ(first.Status(), ReadStatus::Complete);
    EXPECT_EQ(second.Status(), ReadStatus::Complete);
    EXPECT_EQ(AsyncReader::Pump(), 0);
    first.Dispose();
    second.Dispose();
}

TEST_F(AsyncReaderTest, RefusesFilesOutsideTheFolderWithoutOpeningThem) {
    Testing::ReadGate gate;
    const struct {
        fs::path file;
        bool startsRead;  // links are only found out on the I/O thread, which refuses before opening
    } cases[] = {
        {"/etc/passwd", false},
        {folder.Root() / ".." / "outside" / "secret.txt", false},
        {"data.bin", false},  // relative: not a resolved asset file
        {folder.Root() / "out" / "secret.txt", true},
        {folder.Root() / "secret.bin", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        LogCapture log;
        // Reading 7 of 8 zeroed bytes leaves a terminator, and "outside" is 7 letters long, so a
        // leak would show as that word in the comparison below.
        char buffer[8] = {};
        ReadHandle read = AsyncReader::Read(c.file, std::array{ReadCommand{buffer, 0, 7}});
        EXPECT_EQ(read.IsValid(), c.startsRead);
        if (c.startsRead) {
            EXPECT_EQ(read.Wait(), ReadStatus::Failed);
            EXPECT_NE(read.Error().find("refused"), std::string::npos) << read.Error();
            EXPECT_TRUE(log.Lines().empty());  // the owner reports it
        } else {
            EXPECT_EQ(read.Status(), ReadStatus::Failed);
            EXPECT_EQ(log.Count("refused"), 1);
        }
        EXPECT_EQ(std::string(buffer), "");
        read.Dispose();
    }

    char buffer[4];
    const std::vector<ReadCommand> nine(9, ReadCommand{buffer, 0, 1});
    // In order: no commands, too many, a negative size, a negative offset, a null destination for
    // one byte, and an offset plus size that overflows 64 bits. Each is refused before a read
    // starts, so there is no handle to dispose.
    const std::vector<std::vector<ReadCommand>> malformed = {
        {}, nine, {{buffer, 0, -1}}, {{buffer, -1, 1}}, {{nullptr, 0, 1}}, {{buffer, INT64_MAX, 2}}};
    for (const auto& commands : malformed) {
        LogCapture log;
        EXPECT_FALSE(AsyncReader::Read(File("data.bin"), commands).IsValid());
        EXPECT_EQ(log.Count("refused"), 1);
    }
    // One gate watched the whole test, so neither the refused paths nor the malformed commands
    // reached the point of being served.
    EXPECT_TRUE(gate.Served().empty());
}

TEST_F(AsyncReaderTest, ReportsMissingAndShortFilesAsFailed) {
    Testing::ReadGate gate;
    // The hold must be in place before the read starts, or a thread could finish with the full 100
    // bytes before the file is cut.
    gate.Hold("shrinks.bin");
    folder.WriteAsset("shrinks.bin", Pattern(100));
    LogCapture log;
    std::vector<char> buffer(100);
    ReadHandle missing = AsyncReader::Read(File("missing.bin"), std::array{ReadCommand{buffer.data(), 0, 1}});
    // Ends at 60 + 8 = 68, four bytes past the end of the 64-byte file.
    ReadHandle pastEnd = AsyncReader::Read(File("data.bin"), std::array{ReadCommand{buffer.data(), 60, 8}});
    ReadHandle shrinks =
        AsyncReader::Read(File("shrinks.bin"), std::array{ReadCommand{buffer.data(), 0, 100}});
    // Waits until the thread is parked at the gate, so the file loses 90 of its 100 bytes while
    // the read is under way.
    gate.WaitUntilHeld(1);
    fs::resize_file(folder.Root() / "shrinks.bin", 10);  // cut short after the read was started
    gate.Open();

    EXPECT_EQ(missing.Wait(), ReadStatus::Failed);
    EXPECT_NE(missing.Error().find("cannot open"), std::string::npos) << missing.Error();
    EXPECT_EQ(pastEnd.Wait(), ReadStatus::Failed);
    EXPECT_NE(pastEnd.Error().find("unexpected end"), std::string::npos) << pastEnd.Error();
    EXPECT_EQ(shrinks.Wait(), ReadStatus::Failed);
    EXPECT_NE(shrinks.Error().find("unexpected end"), std::string::npos) << shrinks.Error();
    EXPECT_TRUE(log.Lines().empty());
    for (ReadHandle* read : {&missing, &pastEnd, &shrinks})
        read->Dispose();
}

TEST_F(AsyncReaderTest, CancelAndDisposeLeaveNoThreadOnTheBuffers) {
    // With a single thread, the held read occupies it and the second read has to stay queued.
    AsyncReader::Init(1);
    Testing::ReadGate gate;
    gate.Hold("data.bin");
    char held[8], queued[5];
    ReadHandle running = AsyncReader::Read(File("data.bin"), std::array{ReadCommand{held, 0, 8}});
    ReadHandle waiting = AsyncReader::Read(File("other.bin"), std::array{ReadCommand{queued, 0, 5}});
    // Without this wait the first read might still be queued too, and the statuses below would
    // depend on timing.
    gate.WaitUntilHeld(1);

    // A read that has not started stops at once and is never served.
    waiting.Cancel();
    EXPECT_EQ(waiting.Status(), ReadStatus::Canceled);
    EXPECT_EQ(running.Status(), ReadStatus::InProgress);

    // Dispose of a running read returns only once the thread has let go of it.
    const ReadHandle stale = running;
    running.Dispose();
    // The gate is never opened in this test, so Dispose itself has to get the held thread out; if
    // it merely waited, the test would hang here.
    EXPECT_EQ(gate.Waiting(), 0);
    EXPECT_FALSE(stale.IsValid());
    EXPECT_EQ(stale.Status(), ReadStatus::Failed);

    // The freed place is reused, and the old handle still does not reach the new read.
    ReadHandle next = AsyncReader::Read(File("data.bin"), std::array{ReadCommand{held, 0, 8}});
    // Held reads are counted in total: the first was number 1 and has left, so this one makes 2.
    gate.WaitUntilHeld(2);
    // Both handles carry the same index, so validity must rest on more than the index.
    EXPECT_EQ(next.Index, stale.Index);
    EXPECT_FALSE(stale.IsValid());
    next.Cancel();
    EXPECT_EQ(next.Wait(), ReadStatus::Canceled);
    // other.bin is absent because its read was canceled while queued; both entries come from the
    // reads of data.bin.
    EXPECT_EQ(gate.Served(), (std::vector<std::string>{"data.bin", "data.bin"}));

    next.Dispose();
    waiting.Dispose();
    waiting.Dispose();  // an empty handle: nothing to do
}

}  // namespace
}  // namespace Engine
