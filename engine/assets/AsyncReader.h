// Background file reads from the asset folder into memory the caller owns, so a large file never
// stalls a frame.
//
// What it does: Read takes a physical file (as AssetRoot::Locate gives it) and up to MaxCommands read
// commands {buffer, offset, size}; a small pool of I/O threads of its own serves them in the order
// they were started (not the job scheduler's workers, so a slow read never holds up a job). The
// returned ReadHandle reports validity and a status: InProgress, then Complete, Failed or Canceled.
// With zero threads (the web, or Init(0)) nothing runs in the background: a read is served on the
// calling thread when its status is polled, when it is waited for, or by Pump.
// What it does not: allocate or free the buffers, read outside the asset folder, retry, or order
// reads of different handles beyond start order.
// Usage:
//   Engine::ReadCommand command{buffer, location.Offset, int64_t(location.Size)};
//   Engine::ReadHandle read = Engine::AsyncReader::Read(*location.File, {&command, 1});
//   ...every frame: if (read.Status() != Engine::ReadStatus::InProgress) { use or drop; read.Dispose(); }
// Dispose cancels a read still under way and returns only once no I/O thread touches its buffers, so
// the buffers may be freed right after it; Wait is for that kind of shutdown path, never for a frame.
// The threads start on the first Read (AsyncReader::Init picks the count); Shutdown joins them.
// Errors: a file outside the asset folder (absolute path elsewhere, "..", a link that leads out) is
// refused: Read logs the refusal and returns an invalid handle, nothing is opened. A failed read
// (missing or shortened file, I/O error) has status Failed and an Error() text; the reader does not
// log it, the owner of the handle reports it. All calls are thread-safe, but the hook below runs on
// the serving thread and must not wait for or dispose the read it is called for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace Engine {

// One read: `Size` bytes from byte `Offset` of the file into `Buffer`.
struct ReadCommand {
    void* Buffer = nullptr;
    int64_t Offset = 0;
    int64_t Size = 0;
};

enum class ReadStatus : uint8_t { InProgress, Complete, Failed, Canceled };

const char* ToString(ReadStatus status);

// A read started by AsyncReader::Read. A plain value (index and generation, 0 meaning none), so it can
// live in job buffers; a handle to a disposed read is invalid and reads as Failed.
struct ReadHandle {
    uint32_t Index = 0;
    uint32_t Generation = 0;

    bool IsValid() const;
    // In zero-thread mode polling a read that is still waiting serves it first.
    ReadStatus Status() const;
    // Why the read failed; empty otherwise.
    std::string Error() const;
    // Asks the read to stop; a read that has not started stops at once, a running one at its next
    // chunk. Its status becomes Canceled unless it had already finished.
    void Cancel() const;
    // Blocks until the read is no longer in progress and returns its status. For shutdown paths only.
    ReadStatus Wait() const;
    // Cancels and waits if needed, then forgets the read and empties this handle. After it returns the
    // reader never touches the read's buffers again. Disposing an empty handle does nothing.
    void Dispose();

    friend bool operator==(const ReadHandle&, const ReadHandle&) = default;
};

// What a hook learns about the command about to be read.
struct ReadHookInfo {
    const std::filesystem::path& File;
    const ReadCommand& Command;
    // True once the read's owner asked it to stop; a hook that holds a read should let go then.
    std::function<bool()> CancelRequested;
};

class AsyncReader {
public:
    static constexpr int MaxCommands = 8;
    // Bytes read between two looks at the cancel flag.
    static constexpr int64_t ChunkSize = 1 << 20;

    // -1: the platform's default (two threads; none on the web). 0: no threads. Calling it again
    // restarts the pool with the new count; reads not yet started wait for the new threads.
    static void Init(int threadCount);
    // Lets the running reads finish and joins the threads; reads not yet started stay queued and are
    // then served as in zero-thread mode.
    static void Shutdown();
    static int ThreadCount();

    // Starts reading `commands` from `file`, a path inside the asset folder. Returns an invalid handle
    // (and logs why) when the file lies outside the folder, there are no commands or more than
    // MaxCommands, or a command is malformed (negative offset or size, no buffer for a non-empty read).
    static ReadHandle Read(const std::filesystem::path& file, std::span<const ReadCommand> commands);
    // Serves up to `maxReads` (all when negative) waiting reads on the calling thread; returns how many.
    static int Pump(int maxReads = -1);
    // Reads started and not yet disposed, whatever their status.
    static int LiveReads();

    // Called on the serving thread before each command is read (tests hold reads with it; nothing else
    // should). An empty function removes it.
    using ReadHook = std::function<void(const ReadHookInfo&)>;
    static void SetReadHook(ReadHook hook);
};

}  // namespace Engine
