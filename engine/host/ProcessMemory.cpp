/*
 * Reads the process's resident memory from the system and asks the allocator to return free pages,
 * each compiled to a fallback where the platform lacks support.
 */
#include "engine/host/ProcessMemory.h"

#if defined(__linux__)
#include <unistd.h>

#include <cstdio>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Engine::ProcessMemory {

uint64_t ResidentBytes() {
#if defined(__linux__)
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(statm, "%llu %llu", &size, &resident);
    std::fclose(statm);
    if (read != 2) return 0;
    // statm counts in pages: 2560 pages of 4096 bytes are 10485760 bytes.
    return static_cast<uint64_t>(resident) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
#else
    return 0;
#endif
}

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace Engine::ProcessMemory
