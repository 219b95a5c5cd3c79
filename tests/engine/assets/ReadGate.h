// Test helper: installs a read hook that counts every command the reader serves and holds the reads
// of chosen file names until the gate opens (or the read's owner cancels it), so a test can keep a
// read in progress for as many frames as it likes without timing anything.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/AsyncReader.h"

namespace Engine::Testing {

class ReadGate {
public:
    ReadGate() : _shared(std::make_shared<Shared>()) {
        // The hook keeps the shared part alive, so a thread still inside it never sees a dead gate.
        AsyncReader::SetReadHook([shared = _shared](const ReadHookInfo& info) { shared->Pass(info); });
    }
    ~ReadGate() {
        AsyncReader::SetReadHook({});
        Open();
    }
    ReadGate(const ReadGate&) = delete;
    ReadGate& operator=(const ReadGate&) = delete;

    // Reads of files with this name wait in the hook from now on.
    void Hold(const std::string& fileName) {
        std::lock_guard lock(_shared->Mutex);
        _shared->Held.insert(fileName);
    }
    void Release(const std::string& fileName) {
        std::lock_guard lock(_shared->Mutex);
        _shared->Held.erase(fileName);
        _shared->Changed.notify_all();
    }
    void Open() {
        std::lock_guard lock(_shared->Mutex);
        _shared->Held.clear();
        _shared->Changed.notify_all();
    }
    // Blocks until `count` reads have been held in total (a test's wait for the I/O thread to start).
    void WaitUntilHeld(int count) {
        std::unique_lock lock(_shared->Mutex);
        _shared->Changed.wait(lock, [&] { return _shared->HeldCount >= count; });
    }

    // Commands the reader started, by file name, in the order they reached the hook.
    std::vector<std::string> Served() const {
        std::lock_guard lock(_shared->Mutex);
        return _shared->Served;
    }
    // Reads being held right now.
    int Waiting() const {
        std::lock_guard lock(_shared->Mutex);
        return _shared->Waiting;
    }

private:
    struct Shared {
        mutable std::mutex Mutex;
        std::condition_variable Changed;
        std::set<std::string> Held;
        std::vector<std::string> Served;
        int HeldCount = 0;
        int Waiting = 0;

        void Pass(const ReadHookInfo& info) {
            const std::string name = info.File.filename().string();
            std::unique_lock lock(Mutex);
            Served.push_back(name);
            if (Held.count(name) == 0) return;
            ++HeldCount;
            ++Waiting;
            Changed.notify_all();
            // Cancellation is not signalled to this condition variable, so it is looked at now and then.
            while (Held.count(name) != 0 && !info.CancelRequested())
                Changed.wait_for(lock, std::chrono::milliseconds(1));
            --Waiting;
            Changed.notify_all();
        }
    };
    std::shared_ptr<Shared> _shared;
};

}  // namespace Engine::Testing
