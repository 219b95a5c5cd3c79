// Asset streaming: how long a whole file takes from request to filed result (frames polled meanwhile
// included), and what one frame of the streaming system costs the main thread while a read is under
// way. Files are written to a temporary asset folder first, so the page cache is warm.
//
//   build/<dir>/bench/StreamingBench --benchmark_filter=StreamWholeFile
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/AsyncReader.h"
#include "game/events/StreamResourceRequest.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/streaming/StreamingSystem.h"

namespace {

using namespace Tessel::Pellow;
namespace fs = std::filesystem;

// A temporary asset folder holding one file of each benchmarked size.
class BenchFolder {
public:
    BenchFolder()
        : _root(fs::temp_directory_path() / ("pellow-streaming-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(_root);
        Engine::AssetRoot::SetRoot(_root);
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(_root, ec);
    }
    std::string File(int64_t size) {
        const std::string name = "file-" + std::to_string(size) + ".bin";
        if (!fs::exists(_root / name)) {
            std::ofstream out(_root / name, std::ios::binary);
            const std::string block(1 << 16, 'x');
            for (int64_t left = size; left > 0; left -= static_cast<int64_t>(block.size()))
                out.write(block.data(), static_cast<std::streamsize>(std::min<int64_t>(left, block.size())));
        }
        return name;
    }

private:
    fs::path _root;
};

BenchFolder& Folder() {
    static BenchFolder folder;
    return folder;
}

void Request(const std::string& path, uint32_t id) {
    Framework::ChannelBus<Events::StreamResourceRequest>::Channel +=
        Events::StreamResourceRequest{Events::InlinePath(path), Systems::StreamingSource::World, id};
}

void StreamWholeFile(benchmark::State& bench) {
    const int64_t size = bench.range(0);
    const std::string path = Folder().File(size);
    Engine::AsyncReader::Init(-1);
    int64_t frames = 0;
    for (auto _ : bench) {
        Systems::StreamingState state;
        Request(path, 1);
        do {
            Systems::StreamingSystem::ProcessEvents(state);
            Systems::StreamingSystem::ProcessIO(state);
            ++frames;
            if (state.PendingRequests.Length() > 0) std::this_thread::yield();
        } while (state.PendingRequests.Length() > 0);
        benchmark::DoNotOptimize(state.LoadedRequests.size());
        state.Dispose();
    }
    bench.SetBytesProcessed(bench.iterations() * size);
    bench.counters["polls"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(StreamWholeFile)->Arg(64 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMicrosecond);

// One streaming frame with a number of reads pending that never finish during the measurement: the
// main thread's price of waiting for the disk.
void PollPendingReads(benchmark::State& bench) {
    const int count = static_cast<int>(bench.range(0));
    const std::string path = Folder().File(4096);
    // Zero-thread mode would serve the reads when polled, so one I/O thread is held in the hook and the
    // other reads queue behind it.
    Engine::AsyncReader::Init(1);
    std::atomic<bool> release{false};
    Engine::AsyncReader::SetReadHook([&release](const Engine::ReadHookInfo& info) {
        while (!release.load() && !info.CancelRequested())
            std::this_thread::yield();
    });
    Systems::StreamingState state;
    for (int i = 0; i < count; ++i)
        Request(path, static_cast<uint32_t>(i));
    Systems::StreamingSystem::ProcessEvents(state);
    for (auto _ : bench) {
        Systems::StreamingSystem::ProcessEvents(state);
        Systems::StreamingSystem::ProcessIO(state);
    }
    release = true;
    state.Dispose();
    Engine::AsyncReader::SetReadHook({});
}
BENCHMARK(PollPendingReads)->Arg(1)->Arg(16);

}  // namespace

BENCHMARK_MAIN();
