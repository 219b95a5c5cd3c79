/*
 * Keeps a mutex-guarded list of functions, built on first use so static initialisers may register.
 */
#include "engine/base/StaticResets.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Engine {
namespace {
std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<StaticResets::ResetFn>& Functions() {
    static std::vector<StaticResets::ResetFn> fns;
    return fns;
}
}  // namespace

void StaticResets::Register(ResetFn fn) {
    std::lock_guard lock(Mutex());
    auto& fns = Functions();
    if (std::find(fns.begin(), fns.end(), fn) == fns.end()) fns.push_back(fn);
}

void StaticResets::ResetAll() {
    // The calls run on a snapshot without the lock, so a reset function may register another; that
    // one waits for the next ResetAll.
    std::vector<ResetFn> copy;
    {
        std::lock_guard lock(Mutex());
        copy = Functions();
    }
    for (auto fn : copy)
        fn();
}

int StaticResets::Count() {
    std::lock_guard lock(Mutex());
    return static_cast<int>(Functions().size());
}

}  // namespace Engine
