#include "game/systems/streaming/StreamingSystem.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AsyncReader.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/jobs/Memory.h"
#include "game/events/StreamResourceRequest.h"
#include "game/framework/ChannelBus.h"
#include "tests/engine/assets/AssetFolder.h"
#include "tests/engine/assets/ReadGate.h"

using namespace Tessel::Pellow;
using namespace Tessel::Pellow::Systems;

namespace {

namespace fs = std::filesystem;

std::string Pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) % 251);
    return bytes;
}

std::string Bytes(const StreamingResult& result) {
    return std::string(static_cast<const char*>(result.Buffer), result.Size);
}

std::vector<uint32_t> Ids(const StreamingState& state, StreamingSource source) {
    std::vector<uint32_t> ids;
    const auto found = state.LoadedRequests.find(source);
    if (found != state.LoadedRequests.end())
        for (const StreamingResult& result : found->second)
            ids.push_back(result.Id);
    return ids;
}

class StreamingSystemTest : public testing::Test {
protected:
    // A job list is two heap blocks: its header and its elements.
    static constexpr int ListBlocks = 2;

    void Request(std::string_view path, StreamingSource source, uint32_t id) {
        Framework::ChannelBus<Events::StreamResourceRequest>::Channel +=
            Events::StreamResourceRequest{Events::InlinePath(path), source, id};
    }
    // One frame of the system: the requests, then the poll.
    void Frame() {
        Engine::Time::Advance(1.f / 60.f);
        StreamingSystem::ProcessEvents(state);
        StreamingSystem::ProcessIO(state);
    }
    // Lets every read under way finish, so the next poll sees them all complete.
    void FinishPendingReads() {
        for (const StreaminResource& pending : state.PendingRequests)
            pending.Handle.Wait();
    }
    int LiveBuffers() const {
        return Engine::Memory::LiveAllocations(Engine::Allocator::Persistent) - baseline;
    }

    void TearDown() override {
        state.Dispose();
        EXPECT_EQ(LiveBuffers(), 0);
        EXPECT_EQ(Engine::AsyncReader::LiveReads(), 0);
    }

    Engine::Testing::AssetFolder folder;
    Engine::Testing::ReadGate gate;
    const int baseline = Engine::Memory::LiveAllocations(Engine::Allocator::Persistent);
    StreamingState state;
};

TEST_F(StreamingSystemTest, FilesEachFinishedReadUnderItsKindWithIdAndSize) {
    // Zero threads: the poll serves each read, so everything requested in a frame is filed in it.
    Engine::AsyncReader::Init(0);
    folder.WriteAsset("world/level.bin", Pattern(300, 1));
    folder.WriteAsset("textures/snow.bin", Pattern(7, 2));
    folder.WriteAsset("meshes/empty.bin", "");
    Request("world/level.bin", StreamingSource::World, 10);
    Request("textures/snow.bin", StreamingSource::Texture, 20);
    Request("meshes/empty.bin", StreamingSource::Mesh, 30);

    Frame();

    EXPECT_EQ(state.PendingRequests.Length(), 0);
    ASSERT_EQ(state.LoadedRequests.size(), 3u);
    const StreamingResult world = state.LoadedRequests[StreamingSource::World][0];
    EXPECT_EQ(world.Id, 10u);
    EXPECT_EQ(world.Size, 300u);
    EXPECT_EQ(Bytes(world), Pattern(300, 1));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(world.Buffer) % StreamingState::BufferAlignment, 0u);
    EXPECT_EQ(Bytes(state.LoadedRequests[StreamingSource::Texture][0]), Pattern(7, 2));
    EXPECT_EQ(state.LoadedRequests[StreamingSource::Mesh][0].Size, 0u);
    EXPECT_EQ(LiveBuffers(), ListBlocks + 3 + 3 * ListBlocks);  // pending list, three buffers, result lists
    EXPECT_EQ(Engine::AsyncReader::LiveReads(), 0);             // a filed read's handle is disposed
}

TEST_F(StreamingSystemTest, SameFrameFinishersAreFiledInPendingListOrder) {
    Engine::AsyncReader::Init(4);
    for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"})
        folder.WriteAsset(name, name);
    for (const char* name : {"b.bin", "c.bin", "d.bin"})
        gate.Hold(name);
    Request("a.bin", StreamingSource::Mesh, 1);
    Request("b.bin", StreamingSource::Mesh, 2);
    Request("c.bin", StreamingSource::Mesh, 3);
    Request("d.bin", StreamingSource::Mesh, 4);
    StreamingSystem::ProcessEvents(state);
    state.PendingRequests[0].Handle.Wait();

    // Only the first finishes; the last read is swapped into its place.
    StreamingSystem::ProcessIO(state);
    EXPECT_EQ(Ids(state, StreamingSource::Mesh), (std::vector<uint32_t>{1}));
    ASSERT_EQ(state.PendingRequests.Length(), 3);
    EXPECT_EQ(state.PendingRequests[0].Id, 4u);

    gate.Open();
    FinishPendingReads();
    Frame();
    // The list is (4, 2, 3): filing 4 swaps 3 into its place, so 3 comes before 2, the reverse of the
    // order they were pushed in.
    EXPECT_EQ(Ids(state, StreamingSource::Mesh), (std::vector<uint32_t>{1, 4, 3, 2}));
    EXPECT_EQ(Bytes(state.LoadedRequests[StreamingSource::Mesh][1]), "d.bin");
}

TEST_F(StreamingSystemTest, RefusedPathsAreLoggedOnceAndNeverRead) {
    folder.Write(folder.Outside() / "secret.bin", "outside");
    fs::create_directory_symlink(folder.Outside(), folder.Root() / "out");
    fs::create_symlink(folder.Outside() / "secret.bin", folder.Root() / "secret.bin");
    const std::string absolute = (folder.Outside() / "secret.bin").string();
    const std::string tooLong(Events::InlinePath::Capacity + 1, 'a');
    for (const std::string& path :
         {std::string("../outside/secret.bin"), absolute, std::string("out/secret.bin"),
          std::string("secret.bin"), std::string(""), tooLong}) {
        SCOPED_TRACE(path);
        Engine::LogCapture log;
        Request(path, StreamingSource::World, 5);
        Frame();
        Frame();
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count("refused"), 1);
        EXPECT_EQ(state.PendingRequests.Length(), 0);
        EXPECT_TRUE(state.LoadedRequests.empty());
        EXPECT_EQ(LiveBuffers(), ListBlocks);  // only the pending list: no buffer was made
    }
    EXPECT_TRUE(gate.Served().empty());
}

TEST_F(StreamingSystemTest, FailedReadsAreReportedOnceAndReleased) {
    folder.WriteAsset("shrinks.bin", Pattern(4096, 3));
    gate.Hold("shrinks.bin");
    Engine::LogCapture log;
    Request("missing.bin", StreamingSource::Texture, 1);
    Request("shrinks.bin", StreamingSource::Texture, 2);
    Frame();
    // The missing file never gets a buffer; the other one is under way.
    EXPECT_EQ(log.Count("failed: file not found"), 1);
    ASSERT_EQ(state.PendingRequests.Length(), 1);
    EXPECT_EQ(LiveBuffers(), ListBlocks + 1);

    gate.WaitUntilHeld(1);
    fs::resize_file(folder.Root() / "shrinks.bin", 100);
    gate.Open();
    FinishPendingReads();
    for (int i = 0; i < 3; ++i)
        Frame();

    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Count("streaming of id 2 (Texture) failed: unexpected end"), 1);
    EXPECT_EQ(state.PendingRequests.Length(), 0);
    EXPECT_TRUE(state.LoadedRequests.empty());
    EXPECT_EQ(LiveBuffers(), ListBlocks);
}

TEST_F(StreamingSystemTest, DisposeFreesEveryBufferOnceAndStopsReadsUnderWay) {
    Engine::AsyncReader::Init(1);
    for (const char* name : {"w.bin", "t.bin", "m.bin", "held.bin", "queued.bin"})
        folder.WriteAsset(name, Pattern(64, 4));
    Request("w.bin", StreamingSource::World, 1);
    Request("t.bin", StreamingSource::Texture, 2);
    Request("m.bin", StreamingSource::Mesh, 3);
    StreamingSystem::ProcessEvents(state);
    FinishPendingReads();
    StreamingSystem::ProcessIO(state);
    ASSERT_EQ(state.LoadedRequests.size(), 3u);
    // Nothing fills the cache yet, but the state owns what is filed there too.
    void* cached =
        Engine::Memory::Allocate(16, StreamingState::BufferAlignment, Engine::Allocator::Persistent);
    Engine::JobList<StreamingResult> cache(1, Engine::Allocator::Persistent);
    cache.Add({cached, 9, 16});
    state.CachedRequests[StreamingSource::Texture] = cache;

    // One read held on the only I/O thread, one waiting behind it.
    gate.Hold("held.bin");
    Request("held.bin", StreamingSource::World, 4);
    Request("queued.bin", StreamingSource::World, 5);
    Frame();
    gate.WaitUntilHeld(1);
    ASSERT_EQ(state.PendingRequests.Length(), 2);

    state.Dispose();
    // The held read let go before its buffer went; every buffer and list is gone, each once (a second
    // free would trip the allocator's check or the address sanitizer).
    EXPECT_EQ(gate.Waiting(), 0);
    EXPECT_EQ(LiveBuffers(), 0);
    EXPECT_EQ(Engine::AsyncReader::LiveReads(), 0);
    EXPECT_TRUE(state.LoadedRequests.empty());
    EXPECT_TRUE(state.CachedRequests.empty());
    EXPECT_FALSE(state.PendingRequests.IsCreated());
    state.Dispose();
    EXPECT_EQ(LiveBuffers(), 0);
}

TEST_F(StreamingSystemTest, LargeFileStreamsWhileFramesKeepRunning) {
    constexpr size_t Size = 10u << 20;
    folder.WriteAsset("world/big.bin", Pattern(Size, 5));
    gate.Hold("big.bin");
    Request("world/big.bin", StreamingSource::World, 77);
    Frame();
    gate.WaitUntilHeld(1);

    // The read cannot finish while it is held, yet every frame runs to its end.
    const int start = Engine::Time::FrameCount();
    for (int i = 0; i < 30; ++i) {
        Frame();
        ASSERT_EQ(state.PendingRequests.Length(), 1);
        EXPECT_EQ(state.PendingRequests[0].Handle.Status(), Engine::ReadStatus::InProgress);
    }
    EXPECT_EQ(Engine::Time::FrameCount() - start, 30);
    EXPECT_TRUE(state.LoadedRequests.empty());

    gate.Open();
    // Frames go on while the 10 MiB arrive; the cap only keeps a broken reader from hanging the run.
    int frames = 0;
    while (state.PendingRequests.Length() > 0 && frames < 100000) {
        Frame();
        ++frames;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_EQ(Ids(state, StreamingSource::World), (std::vector<uint32_t>{77}));
    const StreamingResult result = state.LoadedRequests[StreamingSource::World][0];
    ASSERT_EQ(result.Size, Size);
    EXPECT_TRUE(std::memcmp(result.Buffer, Pattern(Size, 5).data(), Size) == 0);
}

}  // namespace
