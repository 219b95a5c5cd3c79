// Job buffer allocation in the two lifetimes the game uses: persistent (until disposed) and
// frame-temporary (until the end of the frame; never handed to a job).
#pragma once

#include "engine/jobs/JobArray.h"
#include "engine/jobs/Memory.h"

namespace Corvane::Core::Helpers {

struct MemoryHelper {
    template <typename T>
    static Engine::JobArray<T> Persistent(
        int count, Engine::ClearOption clearOption = Engine::ClearOption::ClearMemory) {
        return Engine::JobArray<T>(count, Engine::Allocator::Persistent, clearOption,
                                   "MemoryHelper.Persistent");
    }

    template <typename T>
    static Engine::JobArray<T> Temporal(int count,
                                        Engine::ClearOption clearOption = Engine::ClearOption::ClearMemory) {
        return Engine::JobArray<T>(count, Engine::Allocator::Temp, clearOption, "MemoryHelper.Temporal");
    }
};

}  // namespace Corvane::Core::Helpers
