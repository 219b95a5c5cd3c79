// How much memory the process holds, for long-run reports: the resident set (pages in RAM) as the
// system counts it. Linux reads /proc/self/statm; elsewhere, and when it cannot be read, 0.
#pragma once

#include <cstdint>

namespace Engine::ProcessMemory {

uint64_t ResidentBytes();

// Hands the allocator's free pages back to the system (glibc keeps freed memory in its arenas for
// reuse, so a burst of temporary memory, such as the driver building every program, would stay
// resident for the rest of the run). A few milliseconds: call it between levels or after loading,
// never in a frame. Does nothing where the allocator has no such call.
void ReleaseFreeMemory();

}  // namespace Engine::ProcessMemory
