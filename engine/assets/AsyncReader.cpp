/*
 * Runs batches of positional file reads on I/O threads, or on the calling thread when there are
 * none. Read checks a request, puts it in a slot and queues the slot's index; a worker, Pump, or a
 * Status or Wait call without threads then serves it, and the result stays in the slot until
 * Dispose. A handle is a slot index plus a generation, so it goes stale once its slot is released.
 * One mutex guards the shared state and is dropped while bytes are read; only the cancel flag is
 * read without it. The caller's buffers must outlive the read, up to its end or the return of
 * Dispose.
 */
#include "engine/assets/AsyncReader.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/assets/AssetRoot.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// A slot goes Free, Queued, Running, then one of the three final states; a cancel can take it
// straight from Queued to Canceled. Only ReleaseLocked makes it Free again.
enum class SlotState : uint8_t { Free, Queued, Running, Complete, Failed, Canceled };

struct Slot {
    // Raised on each release and kept off 0, which Find treats as no read.
    uint32_t Generation = 1;
    SlotState State = SlotState::Free;
    // Read by the serving thread without the lock, between chunks.
    std::atomic<bool> CancelRequested{false};
    fs::path File;
    std::array<ReadCommand, AsyncReader::MaxCommands> Commands{};
    int CommandCount = 0;
    std::string Error;
};

// An entry can outlive its read, since canceling and disposing leave the queue alone. The
// generation lets NextQueued recognise such leftovers even when the slot has been reused.
struct QueuedRead {
    uint32_t Index;
    uint32_t Generation;
};

struct ReaderState {
    std::mutex Mutex;
    std::condition_variable WorkReady;  // a read was queued, or the threads must stop
    std::condition_variable ReadDone;   // a read left Queued or Running
    // A deque so that slots never move: a serving thread keeps a reference while the lock is free.
    std::deque<Slot> Slots;
    std::vector<uint32_t> FreeSlots;
    std::deque<QueuedRead> Queue;
    std::vector<std::thread> Threads;
    // Makes workers return even if reads are still queued; those wait for new threads or for
    // polling.
    bool Stopping = false;
    // Set by the first Init and not cleared by Shutdown, so a Read after Shutdown only queues and
    // doesn't bring the pool back.
    bool Started = false;
    // Counts reads from Read until their release, finished ones included.
    int LiveReads = 0;
    // Shared so that a read under way keeps its own reference while SetReadHook swaps in another
    // hook.
    std::shared_ptr<const AsyncReader::ReadHook> Hook;
};

void ResetReader();

// Never destroyed: the I/O threads may still be parked on its condition variables at process exit.
ReaderState& GetState() {
    static ReaderState* state = new ReaderState();
    // The static initialiser registers the reset once, on first use of the state.
    static const bool registered = (StaticResets::Register(&ResetReader), true);
    (void)registered;
    return *state;
}

int DefaultThreadCount() {
#if defined(__EMSCRIPTEN__)
    return 0;  // no pthreads without cross-origin isolation; reads are served when polled
#else
    return 2;
#endif
}

bool InProgress(SlotState state) {
    return state == SlotState::Queued || state == SlotState::Running;
}

Slot* Find(ReaderState& s, uint32_t index, uint32_t generation) {
    if (generation == 0 || index >= s.Slots.size()) return nullptr;
    Slot& slot = s.Slots[index];
    // Example: slot 3 at generation 5 is released and becomes generation 6, so a handle {3, 5}
    // finds nothing even after the slot serves another read.
    if (slot.Generation != generation || slot.State == SlotState::Free) return nullptr;
    return &slot;
}

// True when `path` is `root` or lies below it, component by component ("/assets2" is not inside
// "/assets").
bool IsInside(const fs::path& root, const fs::path& path) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Reads every command; returns the failure text, empty on success. Runs without the lock.
std::string PerformRead(const fs::path& file, std::span<const ReadCommand> commands,
                        const std::atomic<bool>& cancel, const AsyncReader::ReadHook* hook, bool& canceled) {
    canceled = false;
    // The path was checked when the read started; links are resolved again here, on the I/O thread,
    // so one swapped in since then cannot lead the read out of the folder.
    std::error_code ec;
    const fs::path root = AssetRoot::Root();
    const fs::path real = fs::canonical(file, ec);
    if (ec) return "cannot open " + file.string() + ": " + ec.message();
    if (root.empty() || !IsInside(root, real))
        return "refused: " + file.string() + " leads outside the asset folder";

    // O_NONBLOCK: a FIFO swapped in since the check must not stall the I/O thread.
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return "cannot open " + file.string() + ": " + ErrnoText(errno);
    // Closes the descriptor on each of the many returns below.
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};

    for (const ReadCommand& command : commands) {
        if (cancel.load(std::memory_order_acquire)) {
            canceled = true;
            return {};
        }
        // Called before each command without the lock held, so a hook may block; the function it
        // is given lets it notice a cancel meanwhile.
        if (hook != nullptr && *hook) {
            (*hook)(
                ReadHookInfo{file, command, [&cancel] { return cancel.load(std::memory_order_acquire); }});
        }
        struct stat info {};
        // Inspects the open descriptor rather than the path, so the answer is about the very file
        // being read.
        if (::fstat(fd, &info) != 0) return "cannot inspect " + file.string() + ": " + ErrnoText(errno);
        if (!S_ISREG(info.st_mode)) return file.string() + " is not a regular file";

        auto* out = static_cast<unsigned char*>(command.Buffer);
        int64_t done = 0;
        // A command of size 0 skips the loop and counts as read.
        while (done < command.Size) {
            if (cancel.load(std::memory_order_acquire)) {
                canceled = true;
                return {};
            }
            // Chunks bound how long a cancel goes unnoticed: at most one pread is finished before
            // the flag is looked at again.
            const int64_t want = std::min(command.Size - done, AsyncReader::ChunkSize);
            // pread may deliver fewer bytes than asked; the loop then goes on from `done`.
            const ssize_t got = ::pread(fd, out + done, static_cast<size_t>(want), command.Offset + done);
            if (got < 0) {
                if (errno == EINTR) continue;
                return "cannot read " + file.string() + ": " + ErrnoText(errno);
            }
            // Zero bytes means end of file, and a short read is a failure. With a 100-byte file,
            // offset 80 and size 50, 20 bytes arrive and the next call returns 0, so the error
            // names byte 100. The bytes already delivered stay in the buffer.
            if (got == 0) {
                return "unexpected end of " + file.string() + " at byte " +
                       std::to_string(command.Offset + done) + " (wanted " + std::to_string(command.Size) +
                       " bytes from " + std::to_string(command.Offset) + ")";
            }
            done += got;
        }
    }
    return {};
}

// Serves a queued read; `lock` is held on entry and on return, and released while the bytes are read.
void ServeLocked(ReaderState& s, std::unique_lock<std::mutex>& lock, Slot& slot) {
    // Set before the lock is dropped: it keeps other threads from serving the same slot and makes
    // ReleaseLocked wait instead of recycling it.
    slot.State = SlotState::Running;
    const fs::path file = slot.File;
    const std::array<ReadCommand, AsyncReader::MaxCommands> commands = slot.Commands;
    const int count = slot.CommandCount;
    // Holds the hook alive for the whole read, even if it is replaced after the unlock.
    const std::shared_ptr<const AsyncReader::ReadHook> hook = s.Hook;
    lock.unlock();

    bool canceled = false;
    std::string error = PerformRead(file, std::span(commands.data(), static_cast<size_t>(count)),
                                    slot.CancelRequested, hook.get(), canceled);

    lock.lock();
    slot.Error = std::move(error);
    // `canceled` is tested first because a canceled read returns an empty error, which would
    // otherwise pass for Complete.
    slot.State = canceled             ? SlotState::Canceled
                 : slot.Error.empty() ? SlotState::Complete
                                      : SlotState::Failed;
    s.ReadDone.notify_all();
}

// Takes the next read still waiting, skipping entries whose read was canceled or disposed meanwhile.
Slot* NextQueued(ReaderState& s) {
    while (!s.Queue.empty()) {
        const QueuedRead next = s.Queue.front();
        s.Queue.pop_front();
        Slot* slot = Find(s, next.Index, next.Generation);
        // The slot is still marked Queued, so the caller must serve it before letting go of the
        // lock.
        if (slot != nullptr && slot->State == SlotState::Queued) return slot;
    }
    return nullptr;
}

void WorkerLoop(ReaderState& s) {
    std::unique_lock lock(s.Mutex);
    for (;;) {
        s.WorkReady.wait(lock, [&] { return s.Stopping || !s.Queue.empty(); });
        if (s.Stopping) return;
        // The queue may have held only stale entries; then there is nothing to serve and the loop
        // goes back to waiting.
        if (Slot* slot = NextQueued(s)) ServeLocked(s, lock, *slot);
    }
}

void StopThreads(ReaderState& s) {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(s.Mutex);
        s.Stopping = true;
        // Moved out so that the joins run without the lock, which each worker needs in order to
        // wake and return. A worker in the middle of a read finishes it first, so stopping can
        // take that long.
        threads.swap(s.Threads);
    }
    s.WorkReady.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    std::lock_guard lock(s.Mutex);
    // Cleared only after the joins; left set, it would make the next set of threads exit at once.
    s.Stopping = false;
}

// A count of 0 is valid and leaves serving to Status, Wait and Pump.
void StartThreads(ReaderState& s, int count) {
    std::lock_guard lock(s.Mutex);
    s.Started = true;
    for (int i = 0; i < count; ++i)
        s.Threads.emplace_back(WorkerLoop, std::ref(s));
    // Reads queued while there were no threads are there for the new ones.
    if (!s.Queue.empty()) s.WorkReady.notify_all();
}

// Cancels the read if needed, waits until no thread touches it and returns the slot to the free list.
void ReleaseLocked(ReaderState& s, std::unique_lock<std::mutex>& lock, uint32_t index) {
    Slot& slot = s.Slots[index];
    if (slot.State == SlotState::Queued) slot.State = SlotState::Canceled;
    if (slot.State == SlotState::Running) {
        slot.CancelRequested.store(true, std::memory_order_release);
        // The wait gives up the lock, so the serving thread can store its result. Once it returns,
        // nothing writes to the caller's buffers any more.
        s.ReadDone.wait(lock, [&] { return slot.State != SlotState::Running; });
    }
    slot.State = SlotState::Free;
    // Skips 0 on wrap-around: 4294967295 + 1 gives 0, so the slot restarts at 1.
    slot.Generation = slot.Generation + 1 == 0 ? 1 : slot.Generation + 1;
    slot.CancelRequested.store(false, std::memory_order_relaxed);
    slot.File.clear();
    slot.Error.clear();
    slot.CommandCount = 0;
    s.FreeSlots.push_back(index);
    --s.LiveReads;
}

// Between tests: no read of an earlier case survives, and the default pool and no hook come back.
void ResetReader() {
    ReaderState& s = GetState();
    {
        std::unique_lock lock(s.Mutex);
        // Slots are released, not erased, so their generations move on and handles from an earlier
        // case stay stale.
        for (uint32_t i = 0; i < s.Slots.size(); ++i)
            if (s.Slots[i].State != SlotState::Free) ReleaseLocked(s, lock, i);
        s.Queue.clear();
        s.Hook.reset();
    }
    int threads;
    {
        std::lock_guard lock(s.Mutex);
        threads = static_cast<int>(s.Threads.size());
    }
    // Outside the locked blocks because Init takes the same non-recursive mutex.
    if (threads != DefaultThreadCount()) AsyncReader::Init(-1);
}

std::string Describe(const ReadCommand& command) {
    return "{offset " + std::to_string(command.Offset) + ", size " + std::to_string(command.Size) + "}";
}

// Why a read may not start; empty when it may.
std::string CheckRequest(const fs::path& file, std::span<const ReadCommand> commands) {
    if (commands.empty()) return "no read commands";
    if (commands.size() > static_cast<size_t>(AsyncReader::MaxCommands))
        return std::to_string(commands.size()) + " read commands (at most " +
               std::to_string(AsyncReader::MaxCommands) + ")";
    for (const ReadCommand& command : commands) {
        if (command.Offset < 0 || command.Size < 0) return "malformed command " + Describe(command);
        // Written as a subtraction because Offset + Size could itself overflow. An offset of
        // INT64_MAX - 10 with size 20 is rejected here, as 20 > 10.
        if (command.Size > INT64_MAX - command.Offset)
            return "command past any file size " + Describe(command);
        if (command.Buffer == nullptr && command.Size > 0)
            return "no buffer for command " + Describe(command);
    }
    const fs::path root = AssetRoot::Root();
    if (root.empty()) return "no asset root is set";
    if (!file.is_absolute()) return "not a resolved asset file";
    // Any ".." is refused before the path is normalised, since dropping "link/.." as text can name
    // a different place than following the link would.
    for (const fs::path& part : file)
        if (part == "..") return "leads outside the asset folder";
    if (!IsInside(root, file.lexically_normal())) return "leads outside the asset folder";
    return {};
}

}  // namespace

const char* ToString(ReadStatus status) {
    switch (status) {
        case ReadStatus::InProgress:
            return "InProgress";
        case ReadStatus::Complete:
            return "Complete";
        case ReadStatus::Failed:
            return "Failed";
        case ReadStatus::Canceled:
            return "Canceled";
    }
    return "Unknown";
}

bool ReadHandle::IsValid() const {
    ReaderState& s = GetState();
    std::lock_guard lock(s.Mutex);
    return Find(s, Index, Generation) != nullptr;
}

ReadStatus ReadHandle::Status() const {
    ReaderState& s = GetState();
    std::unique_lock lock(s.Mutex);
    Slot* slot = Find(s, Index, Generation);
    if (slot == nullptr) return ReadStatus::Failed;
    // Without threads, polling does the work: the whole read runs inside this call, which then
    // reports a final state.
    if (slot->State == SlotState::Queued && s.Threads.empty()) ServeLocked(s, lock, *slot);
    switch (slot->State) {
        case SlotState::Complete:
            return ReadStatus::Complete;
        case SlotState::Canceled:
            return ReadStatus::Canceled;
        case SlotState::Failed:
        case SlotState::Free:
            return ReadStatus::Failed;
        case SlotState::Queued:
        case SlotState::Running:
            break;
    }
    return ReadStatus::InProgress;
}

std::string ReadHandle::Error() const {
    ReaderState& s = GetState();
    std::lock_guard lock(s.Mutex);
    const Slot* slot = Find(s, Index, Generation);
    // A stale handle has the status Failed, and this text tells a read that was disposed from a
    // handle that had none.
    if (slot == nullptr) return Generation == 0 ? "no read" : "the read was disposed";
    return slot->State == SlotState::Failed ? slot->Error : std::string();
}

void ReadHandle::Cancel() const {
    ReaderState& s = GetState();
    std::lock_guard lock(s.Mutex);
    Slot* slot = Find(s, Index, Generation);
    if (slot == nullptr) return;
    if (slot->State == SlotState::Queued) {
        slot->State = SlotState::Canceled;
        s.ReadDone.notify_all();
    } else if (slot->State == SlotState::Running) {
        // Only a request: the status stays InProgress until the serving thread sees the flag, and
        // a read whose last chunk is already in still ends as Complete.
        slot->CancelRequested.store(true, std::memory_order_release);
    }
}

ReadStatus ReadHandle::Wait() const {
    ReaderState& s = GetState();
    {
        std::unique_lock lock(s.Mutex);
        Slot* slot = Find(s, Index, Generation);
        if (slot == nullptr) return ReadStatus::Failed;
        // Without threads nobody else will serve it.
        if (slot->State == SlotState::Queued && s.Threads.empty()) ServeLocked(s, lock, *slot);
        // Rechecks the state on each wake-up, because ReadDone is shared by all reads.
        s.ReadDone.wait(lock, [&] { return !InProgress(slot->State); });
    }
    // Called after the block above has released the mutex, because Status locks it again.
    return Status();
}

void ReadHandle::Dispose() {
    ReaderState& s = GetState();
    {
        std::unique_lock lock(s.Mutex);
        // Blocks while the read is Running, so the caller may free its buffers once Dispose
        // returns.
        if (Find(s, Index, Generation) != nullptr) ReleaseLocked(s, lock, Index);
    }
    *this = ReadHandle();
}

// Replaces the current pool; a negative count picks the platform default. Queued reads survive the
// change and go to the new threads.
void AsyncReader::Init(int threadCount) {
    ReaderState& s = GetState();
    StopThreads(s);
    StartThreads(s, threadCount < 0 ? DefaultThreadCount() : threadCount);
}

void AsyncReader::Shutdown() {
    StopThreads(GetState());
}

int AsyncReader::ThreadCount() {
    ReaderState& s = GetState();
    std::lock_guard lock(s.Mutex);
    return static_cast<int>(s.Threads.size());
}

ReadHandle AsyncReader::Read(const fs::path& file, std::span<const ReadCommand> commands) {
    const std::string refusal = CheckRequest(file, commands);
    if (!refusal.empty()) {
        Log::Error("async read of \"", file.string(), "\" refused: ", refusal);
        // The default handle refers to no read.
        return {};
    }
    ReaderState& s = GetState();
    bool started;
    {
        std::lock_guard lock(s.Mutex);
        started = s.Started;
    }
    // The flag is copied out first because Init locks the mutex itself.
    if (!started) Init(-1);

    std::lock_guard lock(s.Mutex);
    uint32_t index;
    if (!s.FreeSlots.empty()) {
        index = s.FreeSlots.back();
        s.FreeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(s.Slots.size());
        // Growing the deque at its end leaves references held by serving threads valid.
        s.Slots.emplace_back();
    }
    Slot& slot = s.Slots[index];
    slot.State = SlotState::Queued;
    slot.CancelRequested.store(false, std::memory_order_relaxed);
    slot.File = file;
    slot.CommandCount = static_cast<int>(commands.size());
    // The commands are copied, so the span may go away after this call; the buffers they point to
    // may not.
    std::copy(commands.begin(), commands.end(), slot.Commands.begin());
    slot.Error.clear();
    ++s.LiveReads;
    s.Queue.push_back({index, slot.Generation});
    s.WorkReady.notify_one();
    return ReadHandle{index, slot.Generation};
}

// Serves on the calling thread even when a pool exists; a negative limit drains the queue. Pump(2)
// with one canceled and three waiting reads skips the canceled one, returns 2 and leaves one.
int AsyncReader::Pump(int maxReads) {
    ReaderState& s = GetState();
    std::unique_lock lock(s.Mutex);
    int served = 0;
    while (maxReads < 0 || served < maxReads) {
        Slot* slot = NextQueued(s);
        if (slot == nullptr) break;
        ServeLocked(s, lock, *slot);
        ++served;
    }
    return served;
}

int AsyncReader::LiveReads() {
    ReaderState& s = GetState();
    std::lock_guard lock(s.Mutex);
    return s.LiveReads;
}

void AsyncReader::SetReadHook(ReadHook hook) {
    ReaderState& s = GetState();
    std::lock_guard lock(s.Mutex);
    // An empty function removes the hook; reads already running keep the one they started with.
    if (hook)
        s.Hook = std::make_shared<const ReadHook>(std::move(hook));
    else
        s.Hook.reset();
}

}  // namespace Engine
