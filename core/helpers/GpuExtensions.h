// Direct access to one element of a job buffer, for records (the player, an exchanger) that systems
// update in place instead of copying out and back. Not while a scheduled job writes the same buffer.
#pragma once

#include "engine/jobs/JobArray.h"
#include "engine/jobs/JobList.h"
#include "engine/jobs/Memory.h"

namespace Corvane::Core::Helpers {

struct GpuExtensions {
    // Buffer start plus `id` elements; `id` may equal the length (one past the end).
    template <typename T>
    static T* PtrTo(const Engine::JobArray<T>& array, int id) {
        PELLOW_JOBS_ASSERT(id >= 0 && id <= array.Length(), "PtrTo index out of range");
        return array.GetUnsafePtr() + id;
    }
    template <typename T>
    static T* PtrTo(const Engine::JobList<T>& list, int id) {
        PELLOW_JOBS_ASSERT(id >= 0 && id <= list.Length(), "PtrTo index out of range");
        return list.GetUnsafePtr() + id;
    }

    template <typename T>
    static T& ReadAsRef(const Engine::JobArray<T>& array, int id) {
        return array[id];
    }
    template <typename T>
    static T& ReadAsRef(const Engine::JobList<T>& list, int id) {
        return list[id];
    }
};

}  // namespace Corvane::Core::Helpers
